// The carry: the result of the set before each set, in read order, on every path. A set
// solved without its predecessor (on a worker, or the first set of a part of the run) is made
// final here by carry_from (model/carried_fields.h).
#pragma once

#include <vector>

#include "model/parallel_for.h"
#include "model/state.h"
#include "pipeline/set_steps.h"

namespace vantrel {

class Carry {
 public:
  /// For a run whose first written set is `first`; before set 1 the result is all zeros. The
  /// sets kept before the first are solved by `solver`.
  Carry(long long first, SetSolver& solver) : solver_(solver), known_(first == 1) {}

  /// Keeps a set read before the first written one: a chain of first-pass failures at the
  /// start of the part needs the sets before it, and the input is read once only.
  void keep_earlier(const SetJob& job) { earlier_.push_back(job); }

  /// The result of the last set made final (zeros when not yet known).
  const SetResult& last() const { return last_; }

  /// The final result of the next set in read order from its result as solved; it becomes
  /// last(). The sets kept before the first are solved, on `parallel`, only when needed.
  SetResult next(const SetResult& solved, ParallelFor& parallel);

 private:
  /// Finds the result of the last kept set: walks back to the nearest kept set that needs no
  /// predecessor (or the start), then carries forward from there.
  void settle_earlier(ParallelFor& parallel);

  SetSolver& solver_;
  std::vector<SetJob> earlier_;
  SetResult last_;
  bool known_;
};

}  // namespace vantrel
