// The design search: every value of one ratio inside a range at which one result of a set
// meets a target, the other four ratios and the settings fixed.
//
// Guarantees: the samples and the points placed in a bracket are counted without regard to the
// threads, and each point is a whole solve_set call on one thread, so the answer is the same
// to the bit for every ParallelFor. A change of sign is a root only where the result's own
// error (estimated by solving again at finer settings) allows it: crossings closer than that
// error are one root, and a leap across the target is a jump, never a root.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "model/description.h"
#include "model/parallel_for.h"
#include "model/state.h"

namespace vantrel {

/// What to find: the unknown ratio's values in [low, high] at which `result` equals `target`.
struct SearchQuestion {
  const RatioDescription* ratio = nullptr;
  const ResultDescription* result = nullptr;
  double low = 0, high = 0;
  double target = 0;
  double tolerance = 1e-6;  // relative, with an absolute floor of the same size
  bool refine = false;      // repeat at finer settings until every root is resolved
};

/// The reader's verdict on a set, ratio by ratio in reading order, as next_input_set has it.
bool reader_accepts(const SetInputs& inputs);

/// `base` with the ratio set to x and the derived L1/h computed again.
SetInputs with_value(const SetInputs& base, const RatioDescription& ratio, double x);

/// The settings of the error estimate, `steps` times finer: points four times (at most 30000),
/// the pass limit twice (at most 10000), A and S a decimal tenth (at least 1e-14).
Settings finer(const Settings& s, int steps);

/// The ratios that may be the unknown and the results that may be the target, by name.
const RatioDescription* search_ratio(const std::string& name);
const ResultDescription* search_result(const std::string& name);

enum class FoundKind { root, interval, jump, none };
const char* found_kind_name(FoundKind kind);

inline constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

/// One row of the answer.
struct Found {
  FoundKind kind = FoundKind::none;
  double at = kNoValue;   // the root, the interval's start or the jump's lower side
  double end = kNoValue;  // the interval's end or the jump's upper side
  double low = kNoValue, high = kNoValue;  // where the result crosses the target
  bool resolved = false;                   // high - low within the tolerance
  double error = kNoValue;                 // the result's estimated error there
  bool solved = false;                     // `result` holds the solve at `at`
  SetResult result;
  std::string note;
};

enum class SampleStatus { solved, failed, outside };
const char* sample_status_name(SampleStatus status);

/// A sample of the range as a pass solved it, or a value outside the reader's bounds.
struct Sample {
  int pass = 0;  // 0 at the set's settings, then each refinement
  double x = 0;
  SampleStatus status = SampleStatus::outside;
  SetResult result;  // when solved
};

/// The answer for one set: its rows in the order of the ratio (one `none` row when nothing
/// matches), how many are roots or intervals, and what the search spent.
struct SearchAnswer {
  std::vector<Found> rows;
  int roots = 0;
  long long solves = 0;       // forward solves of every pass, the error estimates included
  long long samples = 0;      // of the last pass
  long long failed = 0;       // samples of the last pass that failed
  std::string failure;        // the solver's first message of a failed sample, on one line
  std::string range_outside;  // the searched part when the reader's bounds cut the range
  /// The samples of every pass in order (of a range wholly outside the reader's bounds, the
  /// values the search would have sampled), and the pass that `rows` come from.
  std::vector<Sample> sampled;
  int pass = 0;
};

/// Searches `question` for the set `inputs` (the unknown's own value unused) at `settings`
/// (tracing off), solving on `parallel`.
SearchAnswer search_set(const Settings& settings, const SetInputs& inputs,
                        const SearchQuestion& question, ParallelFor& parallel);

}  // namespace vantrel
