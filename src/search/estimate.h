// The error estimate of a set's results: each result solved again at finer settings, and
// whether it jitters between neighbouring inputs at the set's own settings.
//
// Guarantees: every solve is a whole solve_set call on one thread, and the solves are counted
// and placed without regard to the threads, so the estimate is the same to the bit for every
// ParallelFor.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/parallel_for.h"
#include "model/state.h"

namespace vantrel {

/// The neighbourhood along each ratio: this many values, spaced a step of the ratio's value
/// apart (of max(|h1/h|, 1) for h1/h, which may be 0), the set's own value in the middle.
inline constexpr int kJitterPoints = 9;
inline constexpr double kJitterStep = 1e-4;

/// A result's jitter along the neighbourhoods: known only when one jitters or when all five
/// were solved without a failure and inside the reader's bounds.
enum class Jitter { unknown, no, yes };

/// What the estimate says of one set, for qc/kh, qci/kh, hf/h and qd/kh in that order.
struct SetEstimate {
  std::array<double, 4> error;  // |fine - own|; NaN where either failed
  std::array<Jitter, 4> jitter{};
};

/// A set to estimate: its settings in force and its inputs, as the reader accepted them.
struct EstimatedSet {
  Settings settings;
  SetInputs inputs;
};

/// Estimates every set, solving all their points at once on `parallel`.
std::vector<SetEstimate> estimate_sets(const std::vector<EstimatedSet>& sets,
                                       ParallelFor& parallel);

/// Whether the largest second difference of `values` exceeds a unit of the sixth significant
/// digit of the largest |value|: the printed digits do not hold between neighbours.
bool jittery(const std::vector<double>& values);

/// The row of set `set` in the errors table (NAME.errors.csv, its columns errors_table_columns
/// in model/description.h), whose first number stands on input line `line`, with its line feed.
std::string errors_table_row(long long set, long long line, const SetEstimate& estimate);

}  // namespace vantrel
