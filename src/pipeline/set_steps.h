// The steps of one accepted input set: console banner, trace banner, main iteration, report,
// free surfaces, comparison case and " saved", with the write checks between them. The same
// steps run for every set, on whichever thread solves it.
#pragma once

#include <functional>

#include "model/parallel_for.h"
#include "model/state.h"
#include "streams/streams.h"

namespace vantrel {

struct NumericError;  // elliptic/carlson_rf.h
struct SurfaceTable;  // output/results_table.h
class SetMessages;

/// An accepted input set with its number and the settings it is solved with.
struct SetJob {
  long long number = 0;
  Settings settings;
  SetInputs inputs;
  long long line = 0;  // of the set's first number in the input
};

/// Whether two sets of these settings are solved alike.
inline bool same_settings(const Settings& a, const Settings& b) {
  return a.accuracy == b.accuracy && a.seepage_accuracy == b.seepage_accuracy &&
         a.max_main_iterations == b.max_main_iterations && a.points == b.points &&
         a.surface_points == b.surface_points && a.trace == b.trace &&
         a.free_surface_output == b.free_surface_output && a.no_drain_output == b.no_drain_output;
}

/// The two steps of a set that compute: the main iteration and the comparison case. The run
/// takes them through this interface, so that a test can make a chosen set fail as memory or
/// the elliptic integrals can make it fail.
class SetSolver {
 public:
  /// The main iteration of `job` after the set whose result is `previous` (solve_set).
  virtual SetResult solve(const SetJob& job, const SetResult& previous, TextStream& err,
                          TextStream& trace, ParallelFor& parallel) = 0;
  /// Writes the comparison case without the intermediate drain (no_drain_comparison), its rows
  /// to `table` too when there is one; false when it met the fatal numeric error, which
  /// `error` then holds.
  virtual bool compare(const SetJob& job, TextStream& report, TextStream& surface,
                       NumericError& error, ParallelFor& parallel, const SurfaceTable* table) = 0;

 protected:
  ~SetSolver() = default;
};

/// The program's solver.
class SeepageSolver final : public SetSolver {
 public:
  SetResult solve(const SetJob& job, const SetResult& previous, TextStream& err, TextStream& trace,
                  ParallelFor& parallel) override;
  bool compare(const SetJob& job, TextStream& report, TextStream& surface, NumericError& error,
               ParallelFor& parallel, const SurfaceTable* table) override;
};

enum class StepsEnd {
  done,           // every step ran (the set may have failed; see set_error)
  write_failed,   // a checkpoint found an output that could not be written
  numeric_error,  // the comparison case met the fatal numeric error; its message is written
};

/// Where a set's steps write, the threads they may use, the check between two steps
/// (`checkpoint` returns false to stop the set) and what computes. With the tables
/// (`messages` not null) the steps gather the set's messages there, for its row.
struct SetContext {
  Streams& streams;
  ParallelFor& parallel;
  std::function<bool()> checkpoint;
  SetSolver& solver;
  SetMessages* messages = nullptr;
};

/// The steps that never need the set before: the banners and the main iteration, after the
/// set whose result is `previous`. False when the checkpoint after them stops the set.
bool begin_set(const SetJob& job, const SetResult& previous, SetContext& context,
               SetResult& solved);

/// The steps that follow the main iteration, with the set's final result, and the set's row
/// in the results table when there is one; `failed` tells whether the set failed, in the main
/// iteration or later.
StepsEnd finish_set(const SetJob& job, SetResult result, SetContext& context, bool& failed);

/// The line the console shows of an exception that stopped set `number`.
void report_unsolved_set(long long number, const char* what, TextStream& err);

}  // namespace vantrel
