#include "pipeline/solve_stage.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

#include "files/output_files.h"
#include "model/carried_fields.h"
#include "pipeline/capture_log.h"

namespace vantrel {
namespace {

/// What a set writes, handed to the writer whenever it grows, and as `handing` says.
class SetLog final : public CaptureLog::Growth {
 public:
  SetLog(OutputQueue& queue, OutputQueue::Unit& unit, const Handing& handing)
      : queue_(queue), unit_(unit), handing_(handing) {
    log_.watch_growth(this, kHandOnBytes);
    if (handing.every_line) log_.keep_flushes();
  }
  void grown(CaptureLog& log) override { queue_.publish(unit_, log.take()); }
  void capture(Streams& streams) { log_.capture(streams); }
  bool checkpoint() {
    log_.mark_checkpoint();
    // A set the writer is not at yet hands its text on when it is complete, in one go.
    if (handing_.every_step && queue_.at_writer(unit_)) queue_.publish(unit_, log_.take());
    return true;
  }
  void complete(SetOutcome outcome) {
    queue_.complete(unit_, log_.take(), std::move(outcome), handing_.wake_since);
  }

 private:
  OutputQueue& queue_;
  OutputQueue::Unit& unit_;
  const Handing& handing_;
  CaptureLog log_;
};

}  // namespace

void solve_unit(OutputQueue& queue, OutputQueue::Unit& unit, ParallelFor& parallel,
                SetSolver& solver, const Handing& handing, bool tables) {
  SetLog log(queue, unit, handing);
  SetOutcome outcome;
  try {
    Streams streams;
    log.capture(streams);
    streams.trace_file.set_precision(kTracePrecision);
    SetContext context{streams, parallel, [&log] { return log.checkpoint(); }, solver,
                       tables ? &outcome.messages : nullptr};
    if (begin_set(unit.job, SetResult(), context, outcome.solved)) {
      // A first pass that failed shows what the set before it left: the writer knows that.
      outcome.report_left = needs_previous(outcome.solved);
      if (!outcome.report_left) {
        outcome.end = finish_set(unit.job, outcome.solved, context, outcome.failed);
      }
    }
  } catch (const std::exception& e) {
    outcome.internal_error = e.what();
  }
  log.complete(std::move(outcome));
}

void SetTimes::add(unsigned epoch, long long nanoseconds) {
  if (epoch != epoch_.load(std::memory_order_relaxed)) return;
  total_.fetch_add(nanoseconds, std::memory_order_relaxed);
  count_.fetch_add(1, std::memory_order_relaxed);
}

unsigned SetTimes::restart() {
  total_ = 0;
  count_ = 0;
  return ++epoch_;
}

int SetTimes::group_size() const {
  const long long count = count_.load(std::memory_order_relaxed);
  if (count == 0) return 1;
  const long long mean = std::max(1LL, total_.load(std::memory_order_relaxed) / count);
  return static_cast<int>(std::clamp(kGroupNanoseconds / mean, 1LL, kMaxGroup));
}

void solve_units(OutputQueue& queue, const std::vector<OutputQueue::Unit*>& units,
                 ParallelFor& parallel, SetSolver& solver, SetTimes& times, unsigned epoch,
                 bool tables) {
  // A set alone streams its steps; a group's sets are light, and the writer, which waits for
  // them in turn, is woken once, when the last is done.
  Handing handing;
  handing.every_step = units.size() == 1;
  const unsigned long long first = units.front()->place();
  for (OutputQueue::Unit* unit : units) {
    handing.wake_since = unit == units.back() ? first : OutputQueue::kNoWake;
    const auto start = std::chrono::steady_clock::now();
    solve_unit(queue, *unit, parallel, solver, handing, tables);
    const auto took = std::chrono::steady_clock::now() - start;
    times.add(epoch, std::chrono::duration_cast<std::chrono::nanoseconds>(took).count());
  }
}

}  // namespace vantrel
