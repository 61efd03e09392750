#include "run/solve_stage.h"

#include <exception>
#include <utility>

#include "model/carried_fields.h"
#include "run/capture_log.h"
#include "run/output_files.h"

namespace vantrel {
namespace {

/// What a set writes, handed to the writer at every step and whenever it grows.
class SetLog final : public CaptureLog::Growth {
 public:
  SetLog(OutputQueue& queue, OutputQueue::Unit& unit, bool keep_flushes)
      : queue_(queue), unit_(unit) {
    log_.watch_growth(this, kHandOnBytes);
    if (keep_flushes) log_.keep_flushes();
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

}  // namespace

void solve_unit(OutputQueue& queue, OutputQueue::Unit& unit, ParallelFor& parallel,
                SetSolver& solver, bool keep_flushes) {
  SetLog log(queue, unit, keep_flushes);
  SetOutcome outcome;
  try {
    Streams streams;
    log.capture(streams);
    streams.trace_file.set_precision(kTracePrecision);
    SetContext context{streams, parallel, [&log] { return log.checkpoint(); }, solver};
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

}  // namespace vantrel
