/*
 * Takes the queue's units in order, replays their captured text onto the program's real streams
 * and does what each kind of unit needs before and after its text. advance() returns false when it
 * has to wait for more and true once the run has ended. Every step that stops the run goes through
 * end(), which records the outcome, so a false from start() or finish() means that the run is
 * over.
 */
#include "pipeline/write_stage.h"

#include <exception>

#include "files/output_files.h"

namespace vantrel {

bool WriteStage::advance() {
  while (!ended_) {
    const OutputQueue::Unit* unit = queue_.front();
    if (unit == nullptr) return false;
    // A unit may take several calls of advance(): after none_yet the flag stays set, so start()
    // does not run twice for it.
    if (!started_) {
      started_ = true;
      if (!start(*unit)) return true;
    }
    OutputQueue::Taken taken;
    while ((taken = queue_.take(texts_)) == OutputQueue::Taken::texts) {
      for (const CapturedText& text : texts_) {
        if (!replay_.write(text)) return !end(1, RunEnd::write_failure);
      }
    }
    if (taken == OutputQueue::Taken::none_yet) return false;
    if (!finish(*unit)) return true;
    // Popped only now, because finish() still reads the unit through the pointer from front().
    queue_.pop();
    started_ = false;
  }
  return true;
}

bool WriteStage::start(const OutputQueue::Unit& unit) {
  Streams& streams = program_.streams;
  FileNames& names = program_.control.names;
  switch (unit.kind) {
    case OutputQueue::Kind::text:
      return true;
    case OutputQueue::Kind::set:
      // Before a part's range the whole run has written the header already: the part opens
      // the file without it, before the first set that traces, so a part with no trace bytes
      // creates no trace file.
      if (!trace_deferred_ || unit.job.settings.trace == 0) return true;
      // Cleared before the file is opened, so later sets that trace do not open it again.
      trace_deferred_ = false;
      return open_trace_file(names, streams.trace_file, streams.out, streams.err, false) ||
             end(1, RunEnd::open_failure);
    case OutputQueue::Kind::open_trace:
      program_.control.trace_opened = true;
      if (!unit.in_range) {
        trace_deferred_ = true;
        return true;
      }
      return open_trace_file(names, streams.trace_file, streams.out, streams.err) ||
             end(1, RunEnd::open_failure);
    case OutputQueue::Kind::input_ended:
      program_.control.end_of_input = unit.in_range;
      return close(unit.in_range);
    case OutputQueue::Kind::range_ended:
      return close(false);
    case OutputQueue::Kind::reader_failed:
      streams.err << "\nvantrel: " << unit.message << "\n";
      return end(1, RunEnd::unsolved);
  }
  return true;
}

bool WriteStage::finish(const OutputQueue::Unit& unit) {
  if (unit.kind == OutputQueue::Kind::open_trace) return true;
  replay_.end_unit();
  return unit.kind != OutputQueue::Kind::set || finish_set(unit);
}

bool WriteStage::finish_set(const OutputQueue::Unit& unit) {
  Streams& streams = program_.streams;
  const SetJob& job = unit.job;
  const SetOutcome& outcome = unit.outcome;
  if (!outcome.internal_error.empty()) {
    report_unsolved_set(job.number, outcome.internal_error.c_str(), streams.err);
    return end(1, RunEnd::unsolved);
  }
  StepsEnd steps = outcome.end;
  bool failed = outcome.failed;
  try {
    // The carry gets every set that raised no exception, in queue order, also one whose report the
    // worker has already made.
    const SetResult result = carry_.next(outcome.solved, parallel_);
    if (outcome.report_left) {
      InOrder here;
      SetMessages messages = outcome.messages;
      // The remaining steps write straight to the real streams, after the replayed text of the
      // same set, so this checkpoint can find a failed write and stop them.
      SetContext context{streams, here, [&streams] { return !report_write_failure(streams); },
                         solver_, program_.control.tables ? &messages : nullptr};
      steps = vantrel::finish_set(job, result, context, failed);
    }
  } catch (const std::exception& e) {
    report_unsolved_set(job.number, e.what(), streams.err);
    return end(1, RunEnd::unsolved);
  }
  if (steps == StepsEnd::write_failed) return end(1, RunEnd::write_failure);
  // A set whose comparison met the numeric error is still counted before the run ends; one stopped
  // by a failed write is not.
  ++(failed ? program_.control.counts.failed : program_.control.counts.solved);
  return steps == StepsEnd::done || end(1, RunEnd::numeric_error);
}

bool WriteStage::close(bool closing_message) {
  Streams& streams = program_.streams;
  const int status = close_files(streams, closing_message);
  if (status == 0) return end(0, RunEnd::complete);
  // A read error takes precedence when closing reports a failure.
  return end(status,
             streams.input_file.read_error() != 0 ? RunEnd::read_error : RunEnd::write_failure);
}

// Always returns false, so that a step can end the run and report it in one return statement.
bool WriteStage::end(int status, RunEnd how) {
  ended_ = true;
  status_ = status;
  program_.control.ended = how;
  queue_.stop();
  return false;
}

}  // namespace vantrel
