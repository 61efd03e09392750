// Solving one set of a run: its steps run on the calling thread with every stream captured
// (pipeline/capture_log.h), and what they write goes to the writer whenever it has grown and at
// every step. A set is solved without the set before it; the writer completes what needs that
// set (pipeline/carry.h).
#pragma once

#include <atomic>
#include <vector>

#include "model/parallel_for.h"
#include "pipeline/output_queue.h"
#include "pipeline/set_steps.h"

namespace vantrel {

/// When a set's text goes to the writer, besides whenever it has grown to kHandOnBytes.
struct Handing {
  bool every_line = false;  // at every flush of its streams, kept for the writer to flush too
  bool every_step = true;   // at every step, while the writer is at the set
  /// Completion wakes the writer when it waits for a unit placed from here up to this one.
  unsigned long long wake_since = OutputQueue::kWakeAtThis;
};

/// Solves the set of `unit` and completes the unit; the loops inside the set run on
/// `parallel`, and its row goes to the results table when `tables`. Never throws: an exception
/// becomes the unit's internal error.
void solve_unit(OutputQueue& queue, OutputQueue::Unit& unit, ParallelFor& parallel,
                SetSolver& solver, const Handing& handing, bool tables);

/// How long sets take to solve, as the workers measure it: what tells how many sets one
/// hand-over to a worker should carry. Measured times only group the sets; they change no byte.
class SetTimes {
 public:
  /// Work that makes a hand-over's cost (a few wake-ups of some microseconds) small beside it.
  static constexpr long long kGroupNanoseconds = 2'000'000;
  static constexpr long long kMaxGroup = 256;

  /// A set handed on in `epoch` took `nanoseconds`.
  void add(unsigned epoch, long long nanoseconds);
  /// What was measured no longer tells (the settings changed); returns the new epoch.
  unsigned restart();
  unsigned epoch() const { return epoch_.load(std::memory_order_relaxed); }
  /// Sets worth one hand-over: about kGroupNanoseconds of work, at most kMaxGroup, and one
  /// while nothing is measured.
  int group_size() const;

 private:
  std::atomic<unsigned> epoch_{0};
  std::atomic<long long> total_{0}, count_{0};
};

/// Solves the sets of `units` in order, measuring each into `times`.
void solve_units(OutputQueue& queue, const std::vector<OutputQueue::Unit*>& units,
                 ParallelFor& parallel, SetSolver& solver, SetTimes& times, unsigned epoch,
                 bool tables);

}  // namespace vantrel
