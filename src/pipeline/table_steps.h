// The tables that follow a set's report block: the free surfaces CDE and GHI, and the
// comparison case without the intermediate drain. The solver computes their rows and output
// writes them, a block of rows at a time, so a table of any length holds only one block in
// memory and its first rows are written while the rest are computed.
#pragma once

#include "elliptic/carlson_rf.h"
#include "model/parallel_for.h"
#include "model/state.h"
#include "output/results_table.h"
#include "streams/text_stream.h"

namespace vantrel {

/// Integrates the free surface of a solved set, one Iterations call per point, and writes both
/// segments to `report` (in each segment's own coordinates) and to `surface` (x/L against
/// 1 - y/h). A failure inside the integration stops at once with its messages on `err` and
/// returns false; what was written before stays. The points are integrated on the threads of
/// `parallel`, and their messages and rows come out in table order. With `table`, the rows
/// that `surface` gets go to the free-surface table too.
bool free_surface_profiles(long long set_number, const Settings& settings, const SetInputs& inputs,
                           const SetResult& result, TextStream& report, TextStream& surface,
                           TextStream& err, ParallelFor& parallel,
                           const SurfaceTable* table = nullptr);

/// Finds the discharge of the cell without the intermediate drain (solver/no_drain_discharge.h),
/// evaluates its free surface with elliptic_f and writes both to `report` and `surface`. False
/// when an elliptic integral met the fatal numeric error (then in `error`); the rows before it
/// stay written. The rows are computed on the threads of `parallel` and written in table order;
/// with `table`, those of `surface` go to the free-surface table too.
bool no_drain_comparison(const Settings& settings, const SetInputs& inputs, TextStream& report,
                         TextStream& surface, NumericError& error, ParallelFor& parallel,
                         const SurfaceTable* table = nullptr);

}  // namespace vantrel
