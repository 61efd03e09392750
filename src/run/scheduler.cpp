#include "run/scheduler.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "run/set_steps.h"
#include "run/worker_pool.h"
#include "solver/solve_set.h"
#include "streams/native_names.h"

namespace vantrel {
namespace {

enum StreamId { kOut, kErr, kReport, kData, kSurface, kTrace, kStreamCount };

/// The unit of work: an accepted input set with its number and the settings it is solved with.
struct SetJob {
  long long number = 0;
  Settings settings;
  double L_h = 0, B_h = 0, L1_L = 0, L1_h = 0, b_h = 0, h1_h = 0;
};

SetJob make_job(long long number, const Settings& settings, const CaseRecord& read) {
  return {number, settings, read.L_h, read.B_h, read.L1_L, read.L1_h, read.b_h, read.h1_h};
}

void load_inputs(const SetJob& job, CaseRecord& record) {
  record.L_h = job.L_h;
  record.B_h = job.B_h;
  record.L1_L = job.L1_L;
  record.L1_h = job.L1_h;
  record.b_h = job.b_h;
  record.h1_h = job.h1_h;
}

/// A set that fails in its first pass reports the parameters and integrals that the pass had
/// not yet written as the set before it left them; every other set's record is its own.
bool needs_predecessor(const CaseRecord& record) {
  return record.set_error != 0 && record.main_iterations == 1;
}

struct SetResult {
  CaptureLog log;
  CaseRecord record;
  StepsEnd end = StepsEnd::done;
  std::string internal_error;  // an exception or allocation failure inside the worker
};

struct Fault {
  long long set = 0, call = 0;
  long long throw_in_set = 0;
};

/// Solves `job` from the record `start`, keeping everything it writes in the result's log.
SetResult solve_job(const SetJob& job, const CaseRecord& start, Fault fault,
                    ParallelFor* parallel) {
  SetResult result;
  try {
    Streams streams;
    TextStream* ids[kStreamCount] = {&streams.out,          &streams.err,
                                     &streams.report_file,  &streams.data_file,
                                     &streams.surface_file, &streams.trace_file};
    for (int id = 0; id < kStreamCount; ++id) ids[id]->capture_into(&result.log, id);
    streams.trace_file.set_precision(20);
    result.record = start;
    load_inputs(job, result.record);
    NumericError error;
    if (fault.set == job.number) error.fail_on_call = fault.call;
    if (fault.throw_in_set == job.number) throw std::bad_alloc();
    result.end = run_set_steps(
        job.number, job.settings, result.record, streams, error,
        [&result] {
          result.log.mark_checkpoint();
          return true;
        },
        parallel);
  } catch (const std::exception& e) {
    result.internal_error = e.what();
  } catch (...) {
    result.internal_error = "unknown exception";
  }
  return result;
}

/// Only the main iteration of `job`, from `record`: what the set leaves for the next one.
void solve_quietly(const SetJob& job, CaseRecord& record) {
  Streams discard;
  discard.capture_console();
  discard.trace_file.capture();
  load_inputs(job, record);
  solve_set(job.settings, record, discard);
}

struct Slot {
  std::mutex mutex;
  std::condition_variable ready_signal;
  bool ready = false;
  SetResult result;
};

struct Event {
  enum Kind { console, set, trace_failed, input_ended, range_ended } kind;
  std::string text;  // console: what the reader wrote to standard output
  SetJob job;        // set
  std::shared_ptr<Slot> slot;
  bool closing_message = false;  // input_ended: the chunk's stretch reaches the end
};

/// A ring of the last sets before a chunk's first set; longer chains of first-pass failures are
/// followed by reading the input again.
constexpr std::size_t kEarlierSets = 1024;

class Pipeline : public TraceSwitch {
 public:
  Pipeline(Program& program, int jobs, const PipelineRange& range)
      : program_(program),
        range_(range),
        window_limit_(static_cast<std::size_t>(4 * jobs + 4)),
        pool_(jobs) {
    carry_known_ = range.first == 1;
  }

  int run();

  bool trace_opened() const override { return program_.control.trace_opened; }
  bool open_trace_file() override;

 private:
  /// Whether what the reader meets now (after set_number accepted sets) lies in the stretch.
  bool in_stretch() const {
    const long long k = program_.control.set_number;
    return k >= range_.first - 1 && (range_.last == 0 || k < range_.last);
  }
  void read_next();
  /// Queues what the reader has written to standard output since the last call.
  void queue_reader_text(bool stretch);
  void submit_pending() {
    pool_.submit_all(std::move(unsubmitted_));
    unsubmitted_.clear();
  }
  /// Writes the oldest event; false when the run ends there (status_ then holds its status).
  bool write_front();
  /// Writes every queued event; false when the run ends on one of them.
  bool drain();
  /// Writes a set's output in order; false when the run must end with status 1.
  bool write_set(Event& event);
  bool replay(const CaptureLog& log);
  bool compute_carry_before(long long number);
  bool jobs_from_start(long long low, long long high, std::vector<SetJob>& jobs);

  Program& program_;
  PipelineRange range_;
  std::size_t window_limit_;
  std::deque<Event> window_;
  std::vector<std::function<void()>> unsubmitted_;  // sets read, not yet handed to the workers
  bool reading_done_ = false;
  bool ended_ = false;  // the run ended while the reader was inside a call
  int status_ = 0;
  CaseRecord reader_record_;
  TextStream reader_out_;
  bool trace_deferred_ = false;
  std::deque<SetJob> earlier_;  // sets before a chunk's first set
  CaseRecord carry_;            // final record of the last set written
  bool carry_known_ = false;
  WorkerPool pool_;  // last: its threads end before the members they use
};

bool Pipeline::open_trace_file() {
  if (!in_stretch()) {
    // The whole run writes the header before this chunk's stretch: open it at the first byte.
    program_.control.trace_opened = true;
    trace_deferred_ = true;
    return true;
  }
  // The file is created in its place in the run: after everything before it is written, so a
  // run that ends earlier leaves no trace file, as in order.
  queue_reader_text(true);
  if (!drain()) {
    ended_ = true;
    return false;
  }
  return vantrel::open_trace_file(program_.streams.trace_file, reader_out_, program_.control);
}

void Pipeline::queue_reader_text(bool stretch) {
  if (stretch && !reader_out_.text().empty()) {
    window_.push_back({Event::console, reader_out_.text(), {}, nullptr});
  }
  reader_out_.capture();
}

void Pipeline::read_next() {
  RunControl& control = program_.control;
  reader_out_.capture();
  const bool stretch = in_stretch();
  ReadResult result = next_input_set(program_.settings, reader_record_, program_.streams.input_file,
                                     reader_out_, *this);
  if (ended_) {
    reading_done_ = true;
    return;
  }
  queue_reader_text(stretch);
  switch (result) {
    case ReadResult::trace_open_failed:
      window_.push_back({Event::trace_failed, {}, {}, nullptr});
      reading_done_ = true;
      return;
    case ReadResult::input_ended:
      window_.push_back({Event::input_ended, {}, {}, nullptr, stretch});
      reading_done_ = true;
      return;
    case ReadResult::set_ready:
      break;
  }
  const long long number = ++control.set_number;
  SetJob job = make_job(number, program_.settings, reader_record_);
  if (number < range_.first) {
    earlier_.push_back(job);
    if (earlier_.size() > kEarlierSets) earlier_.pop_front();
  } else {
    auto slot = std::make_shared<Slot>();
    const Fault fault{control.fault_set, control.fault_call, control.throw_in_set};
    ParallelFor* inner = &pool_;
    unsubmitted_.push_back([slot, job, fault, inner] {
      SetResult result = solve_job(job, CaseRecord(), fault, inner);
      std::lock_guard<std::mutex> lock(slot->mutex);
      slot->result = std::move(result);
      slot->ready = true;
      slot->ready_signal.notify_one();
    });
    window_.push_back({Event::set, {}, job, slot});
  }
  if (range_.last != 0 && number >= range_.last) {
    window_.push_back({Event::range_ended, {}, {}, nullptr});
    reading_done_ = true;
  }
}

bool Pipeline::replay(const CaptureLog& log) {
  Streams& streams = program_.streams;
  TextStream* ids[kStreamCount] = {&streams.out,       &streams.err,          &streams.report_file,
                                   &streams.data_file, &streams.surface_file, &streams.trace_file};
  bool written[kStreamCount] = {};
  auto flush_written = [&] {
    for (int id = kReport; id < kStreamCount; ++id) {
      if (written[id]) ids[id]->flush();
      written[id] = false;
    }
  };
  for (const CaptureLog::Chunk& chunk : log.chunks) {
    if (chunk.stream == CaptureLog::checkpoint) {
      flush_written();
      if (report_write_failure(streams)) return false;
      continue;
    }
    if (chunk.stream == kTrace && trace_deferred_) {
      trace_deferred_ = false;
      if (!vantrel::open_trace_file(streams.trace_file, streams.out, program_.control, false)) {
        streams.out.flush();
        return false;
      }
    }
    *ids[chunk.stream] << chunk.text;
    written[chunk.stream] = true;
  }
  flush_written();
  streams.out.flush();
  return true;
}

bool Pipeline::jobs_from_start(long long low, long long high, std::vector<SetJob>& jobs) {
  // A chain of first-pass failures longer than the ring: read the sets again from the start.
  InputFile input;
  if (!input.open(program_.control.names.input)) {
    program_.streams.out << "Unable to Open File " << console_text(program_.control.names.input)
                         << " for Input.\n";
    program_.streams.out.flush();
    return false;
  }
  TraceNotWritten trace;
  Settings settings;
  CaseRecord read;
  TextStream discard;
  discard.capture();
  for (long long number = 1; number <= high; ++number) {
    if (next_input_set(settings, read, input, discard, trace) != ReadResult::set_ready) break;
    if (number >= low) jobs.push_back(make_job(number, settings, read));
    discard.capture();
  }
  return true;
}

bool Pipeline::compute_carry_before(long long number) {
  // Walk back to the nearest set that does not need its predecessor (or the start), then solve
  // forward in order from there.
  std::vector<SetJob> chain(earlier_.begin(), earlier_.end());
  CaseRecord base;
  std::size_t start = 0;
  // chain[0, unwalked) has not yet been solved on its own.
  std::size_t unwalked = chain.size();
  for (;;) {
    bool found = false;
    for (std::size_t i = unwalked; i-- > 0;) {
      CaseRecord record;
      solve_quietly(chain[i], record);
      if (!needs_predecessor(record)) {
        base = record;
        start = i + 1;
        found = true;
        break;
      }
    }
    const long long oldest = chain.empty() ? number : chain.front().number;
    if (found || oldest <= 1) break;
    std::vector<SetJob> before;
    const long long low = oldest > 4096 ? oldest - 4096 : 1;
    if (!jobs_from_start(low, oldest - 1, before)) return false;
    if (before.empty()) break;
    chain.insert(chain.begin(), before.begin(), before.end());
    unwalked = before.size();
  }
  carry_ = base;
  for (std::size_t i = start; i < chain.size(); ++i) solve_quietly(chain[i], carry_);
  carry_known_ = true;
  return true;
}

bool Pipeline::write_set(Event& event) {
  Streams& streams = program_.streams;
  write_set_banner(event.job.number, streams.out);
  submit_pending();  // a drain before the trace file opens may wait on sets not yet handed out
  Slot& slot = *event.slot;
  {
    std::unique_lock<std::mutex> lock(slot.mutex);
    slot.ready_signal.wait(lock, [&slot] { return slot.ready; });
  }
  SetResult& result = slot.result;
  if (result.internal_error.empty() && needs_predecessor(result.record)) {
    if (!carry_known_ && !compute_carry_before(event.job.number)) return false;
    const RunControl& control = program_.control;
    result = solve_job(event.job, carry_,
                       {control.fault_set, control.fault_call, control.throw_in_set}, nullptr);
  }
  if (!result.internal_error.empty()) {
    streams.err << "\nvantrel: input set " << event.job.number
                << " could not be solved: " << result.internal_error << "\n";
    return false;
  }
  if (!replay(result.log)) return false;
  carry_ = result.record;
  carry_known_ = true;
  return result.end == StepsEnd::done;
}

bool Pipeline::write_front() {
  Event event = std::move(window_.front());
  window_.pop_front();
  Streams& streams = program_.streams;
  switch (event.kind) {
    case Event::console:
      streams.out << event.text;
      streams.out.flush();
      return true;
    case Event::set:
      if (write_set(event)) return true;
      status_ = 1;
      return false;
    case Event::trace_failed:
      streams.out.flush();
      status_ = 1;
      return false;
    case Event::input_ended:
      status_ = finish_run(streams, event.closing_message);
      return false;
    case Event::range_ended:
      status_ = finish_run(streams, false);
      return false;
  }
  return true;
}

bool Pipeline::drain() {
  while (!window_.empty()) {
    if (!write_front()) return false;
  }
  return true;
}

int Pipeline::run() {
  for (;;) {
    // Refilled by halves, so the workers are woken once for many sets, not once for each.
    if (window_.size() <= window_limit_ / 2) {
      while (!reading_done_ && window_.size() < window_limit_) read_next();
      submit_pending();
    }
    if (ended_ || !write_front()) return status_;
  }
}

}  // namespace

int run_pipeline(Program& program, int jobs, const PipelineRange& range) {
  Pipeline pipeline(program, jobs, range);
  return pipeline.run();
}

}  // namespace vantrel
