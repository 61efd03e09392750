#include "pipeline/scheduler.h"

#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "files/output_files.h"
#include "input/reader.h"
#include "model/carried_fields.h"
#include "pipeline/carry.h"
#include "pipeline/output_queue.h"
#include "pipeline/replay.h"
#include "pipeline/set_steps.h"
#include "pipeline/worker_pool.h"

namespace vantrel {
namespace {

/// The write check between two steps of a set written straight to the files.
std::function<bool()> check_files(Streams& streams) {
  return [&streams] { return !report_write_failure(streams); };
}

/// Solves and writes one set on the calling thread; false when the run must end with status 1.
bool run_set_here(const SetJob& job, Carry& carry, SetContext& context) {
  try {
    SetResult solved;
    if (!begin_set(job, carry.last(), context, solved)) return false;
    return finish_set(job, carry.next(solved, context.parallel), context) == StepsEnd::done;
  } catch (const std::exception& e) {
    report_unsolved_set(job.number, e.what(), context.streams.err);
    return false;
  }
}

/// Opens the trace file when the reader first meets tracing switched on. Before a part's range
/// the whole run has written the header already: the part opens the file without it, before
/// the first set in range that traces, so a part with no trace bytes creates no trace file.
class InOrderTrace final : public TraceSwitch {
 public:
  InOrderTrace(Program& program, const SetRange& range) : program_(program), range_(range) {}
  bool trace_opened() const override { return program_.control.trace_opened; }
  bool open_trace_file() override {
    RunControl& control = program_.control;
    control.trace_opened = true;
    if (!range_.reaches(control.set_number)) {
      deferred_ = true;
      return true;
    }
    Streams& streams = program_.streams;
    return vantrel::open_trace_file(control.names, streams.trace_file, streams.out, streams.err);
  }
  /// Opens a deferred trace file before a set that traces; false when it cannot be opened.
  bool before_set(const SetJob& job) {
    if (!deferred_ || job.settings.trace == 0) return true;
    deferred_ = false;
    Streams& streams = program_.streams;
    return vantrel::open_trace_file(program_.control.names, streams.trace_file, streams.out,
                                    streams.err, false);
  }

 private:
  Program& program_;
  const SetRange& range_;
  bool deferred_ = false;
};

/// A text unit of the reader: its console text between two sets, handed to the writer as it
/// grows. Opened at its first byte, so an empty stretch costs no unit.
class ReaderText final : public TextSink {
 public:
  static constexpr std::size_t kHandOn = 64 * 1024;

  explicit ReaderText(OutputQueue& queue) : queue_(queue) {}
  void append(const char* data, std::size_t size) override {
    if (unit_ == nullptr) {
      OutputQueue::Unit unit;
      unit.kind = OutputQueue::Kind::text;
      unit_ = queue_.open(std::move(unit));
      if (unit_ == nullptr) return;  // the run is stopping
    }
    text_.append(kOut, data, size);
    if (text_.size() >= kHandOn) queue_.publish(*unit_, text_.take(0));
  }
  /// Ends the unit, if there was one.
  void close() {
    if (unit_ != nullptr) queue_.complete(*unit_, text_.take(0));
    unit_ = nullptr;
  }

 private:
  OutputQueue& queue_;
  OutputQueue::Unit* unit_ = nullptr;
  CapturedText text_;
};

/// What a set's worker writes, handed to the writer at every step and whenever it grows.
class SetLog final : public CaptureLog::Growth {
 public:
  SetLog(OutputQueue& queue, OutputQueue::Unit& unit) : queue_(queue), unit_(unit) {
    log_.watch_growth(this, ReaderText::kHandOn);
  }
  void grown(CaptureLog& log) override { queue_.publish(unit_, log.take()); }
  void capture(Streams& streams) { log_.capture(streams); }
  bool checkpoint() {
    log_.mark_checkpoint();
    queue_.publish(unit_, log_.take());
    return true;
  }
  void complete(SetOutcome outcome) { queue_.complete(unit_, log_.take(), std::move(outcome)); }

 private:
  OutputQueue& queue_;
  OutputQueue::Unit& unit_;
  CaptureLog log_;
};

class ThreadedRun {
 public:
  ThreadedRun(Program& program, int jobs, const SetRange& range)
      : program_(program),
        range_(range),
        carry_(range.first),
        queue_(static_cast<std::size_t>(4 * jobs + 4), kHeldBytes, pool_),
        pool_(jobs) {}

  /// False when not one worker thread could be made.
  bool ready() const { return pool_.threads() > 0; }
  /// The run's status, or -1 when no reader thread could be made (nothing done yet).
  int run();

 private:
  // Memory of the text waiting for the writer, whatever the number of threads: enough for the
  // sets written next to be solved ahead while the writer catches up with the others.
  static constexpr std::size_t kHeldBytes = 32 * 1024 * 1024;

  class ReaderTrace;
  void read();
  void read_sets();
  void solve(OutputQueue::Unit& unit);
  int write();
  bool write_set(OutputQueue::Unit& unit, Replay& replay);
  OutputQueue::Unit* open(OutputQueue::Kind kind, bool in_range = false) {
    OutputQueue::Unit unit;
    unit.kind = kind;
    unit.in_range = in_range;
    return queue_.open(std::move(unit));
  }

  Program& program_;
  const SetRange& range_;
  Carry carry_;  // the reader keeps the sets before the range; the writer uses it after
  bool trace_deferred_ = false;
  OutputQueue queue_;
  WorkerPool pool_;  // last: its threads end before the queue and carry they use
};

/// The reader's side of the trace file: an event in read order, which the writer performs.
class ThreadedRun::ReaderTrace final : public TraceSwitch {
 public:
  ReaderTrace(ThreadedRun& run, ReaderText& text) : run_(run), text_(text) {}
  bool trace_opened() const override { return opened_; }
  bool open_trace_file() override {
    opened_ = true;
    text_.close();
    return run_.open(OutputQueue::Kind::open_trace,
                     run_.range_.reaches(run_.program_.control.set_number)) != nullptr;
  }

 private:
  ThreadedRun& run_;
  ReaderText& text_;
  bool opened_ = false;
};

void ThreadedRun::read() {
  try {
    read_sets();
  } catch (const std::exception& e) {
    OutputQueue::Unit unit;
    unit.kind = OutputQueue::Kind::reader_failed;
    unit.message = e.what();
    queue_.open(std::move(unit));
  }
}

void ThreadedRun::read_sets() {
  RunControl& control = program_.control;
  ReaderText text(queue_);
  TextStream out;  // unopened: drops the text outside the range
  ReaderTrace trace(*this, text);
  SetInputs inputs;
  for (;;) {
    const bool in_range = range_.reaches(control.set_number);
    if (in_range) out.capture_into(&text);
    const ReadResult result =
        next_input_set(program_.settings, inputs, program_.streams.input_file, out, trace);
    out.close();
    text.close();
    if (result == ReadResult::trace_open_failed) return;  // the run is stopping
    if (result == ReadResult::input_ended) {
      open(OutputQueue::Kind::input_ended, in_range);
      return;
    }
    SetJob job{++control.set_number, program_.settings, inputs};
    if (job.number < range_.first) {
      carry_.keep_earlier(job);
      continue;
    }
    OutputQueue::Unit unit;
    unit.kind = OutputQueue::Kind::set;
    unit.job = job;
    OutputQueue::Unit* opened = queue_.open(std::move(unit));
    if (opened == nullptr) return;
    pool_.submit([this, opened] { solve(*opened); });
    if (range_.ends_at(job.number)) {
      open(OutputQueue::Kind::range_ended);
      return;
    }
  }
}

void ThreadedRun::solve(OutputQueue::Unit& unit) {
  SetLog log(queue_, unit);
  SetOutcome outcome;
  try {
    Streams streams;
    log.capture(streams);
    streams.trace_file.set_precision(kTracePrecision);
    SetContext context{streams, pool_, [&log] { return log.checkpoint(); }, program_.control.fault};
    if (begin_set(unit.job, SetResult(), context, outcome.solved)) {
      // A first pass that failed shows what the set before it left: the writer knows that.
      outcome.report_left = needs_previous(outcome.solved);
      if (!outcome.report_left) outcome.end = finish_set(unit.job, outcome.solved, context);
    }
  } catch (const std::exception& e) {
    outcome.internal_error = e.what();
  }
  log.complete(std::move(outcome));
}

bool ThreadedRun::write_set(OutputQueue::Unit& unit, Replay& replay) {
  Streams& streams = program_.streams;
  const SetJob& job = unit.job;
  if (trace_deferred_ && job.settings.trace != 0) {
    trace_deferred_ = false;
    if (!open_trace_file(program_.control.names, streams.trace_file, streams.out, streams.err,
                         false)) {
      return false;
    }
  }
  std::vector<CapturedText> texts;
  while (queue_.take(texts)) {
    for (const CapturedText& text : texts) {
      if (!replay.write(text)) return false;
    }
  }
  replay.end_unit();
  const SetOutcome& outcome = unit.outcome;
  if (!outcome.internal_error.empty()) {
    report_unsolved_set(job.number, outcome.internal_error.c_str(), streams.err);
    return false;
  }
  const SetResult result = carry_.next(outcome.solved, pool_);
  if (outcome.report_left) {
    InOrder here;
    SetContext context{streams, here, check_files(streams), program_.control.fault};
    return finish_set(job, result, context) == StepsEnd::done;
  }
  return outcome.end == StepsEnd::done;
}

int ThreadedRun::write() {
  Streams& streams = program_.streams;
  RunControl& control = program_.control;
  Replay replay(streams);
  std::vector<CapturedText> texts;
  for (;;) {
    OutputQueue::Unit& unit = queue_.front();
    switch (unit.kind) {
      case OutputQueue::Kind::text:
        while (queue_.take(texts)) {
          for (const CapturedText& text : texts) replay.write(text);
        }
        replay.end_unit();
        break;
      case OutputQueue::Kind::open_trace:
        control.trace_opened = true;
        if (!unit.in_range) {
          trace_deferred_ = true;
        } else if (!open_trace_file(control.names, streams.trace_file, streams.out, streams.err)) {
          return 1;
        }
        break;
      case OutputQueue::Kind::set:
        if (!write_set(unit, replay)) return 1;
        break;
      case OutputQueue::Kind::input_ended:
        return close_files(streams, unit.in_range);
      case OutputQueue::Kind::range_ended:
        return close_files(streams, false);
      case OutputQueue::Kind::reader_failed:
        streams.err << "\nvantrel: " << unit.message << "\n";
        return 1;
    }
    queue_.pop();
  }
}

int ThreadedRun::run() {
  std::thread reader;
  try {
    reader = std::thread([this] { read(); });
  } catch (const std::system_error&) {
    return -1;
  }
  const int status = write();
  queue_.stop();
  reader.join();
  return status;
}

}  // namespace

int run_in_order(Program& program, const SetRange& range) {
  Streams& streams = program.streams;
  RunControl& control = program.control;
  InOrder in_order;
  SetContext context{streams, in_order, check_files(streams), control.fault};
  Carry carry(range.first);
  InOrderTrace trace(program, range);
  TextStream outside;  // unopened: drops the reader's text outside the range
  SetInputs inputs;
  for (;;) {
    const bool in_range = range.reaches(control.set_number);
    const ReadResult result = next_input_set(program.settings, inputs, streams.input_file,
                                             in_range ? streams.out : outside, trace);
    if (result == ReadResult::trace_open_failed) return 1;
    if (result == ReadResult::input_ended) return close_files(streams, in_range);
    const SetJob job{++control.set_number, program.settings, inputs};
    if (job.number < range.first) {
      carry.keep_earlier(job);
      continue;
    }
    if (!trace.before_set(job) || !run_set_here(job, carry, context)) return 1;
    if (range.ends_at(job.number)) return close_files(streams, false);
  }
}

int run_pipeline(Program& program, int jobs, const SetRange& range) {
  if (jobs > 1) {
    ThreadedRun run(program, jobs, range);
    if (run.ready()) {
      const int status = run.run();
      if (status >= 0) return status;
    }
  }
  return run_in_order(program, range);
}

}  // namespace vantrel
