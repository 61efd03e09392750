// The free surface of the comparison case: y/h = F(phi, k') / K(k') at each fraction x/L, for
// the discharge that no_drain_discharge found.
#pragma once

#include <vector>

#include "elliptic/carlson_rf.h"
#include "model/parallel_for.h"
#include "model/state.h"
#include "model/table_rows.h"
#include "solver/no_drain_discharge.h"

namespace vantrel {

class NoDrainSurface {
 public:
  /// The surface of the set `inputs` for `discharge`; all three must outlive this.
  NoDrainSurface(const Settings& settings, const SetInputs& inputs,
                 const NoDrainDischarge& discharge)
      : settings_(settings), in_(inputs), discharge_(discharge) {}

  /// Evaluates K(k'), which divides every ordinate; false when it met the fatal numeric error
  /// (then in `error`).
  bool begin(NumericError& error);
  /// Rows of the table between its two ends.
  int size() const { return settings_.surface_points - 1; }
  /// Rows [first, first + count) into `rows`, on the threads of `parallel` when the table is
  /// long. Returns how many come before the first row that met the fatal numeric error, whose
  /// message is then in `error`: the first in table order, as it would be in order.
  int compute(int first, int count, ParallelFor& parallel, NumericError& error,
              std::vector<TableRow>& rows) const;

 private:
  const Settings& settings_;
  const SetInputs& in_;
  const NoDrainDischarge& discharge_;
  double K_prime_ = 0;
};

}  // namespace vantrel
