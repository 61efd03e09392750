// The comparison case: the same cell without its intermediate drain, in closed form.
#pragma once

#include "elliptic/carlson_rf.h"
#include "model/parallel_for.h"
#include "model/state.h"
#include "streams/text_stream.h"

namespace vantrel {

/// Writes the discharge of the cell without the intermediate drain (solver/no_drain_discharge.h)
/// with its free surface to `report` and `surface`. False when an elliptic integral met the
/// fatal numeric error (then in `error`); the rows before it stay written. The rows are computed
/// on the threads of `parallel`, a block at a time, and written in table order.
bool no_drain_comparison(const Settings& settings, const SetInputs& inputs, TextStream& report,
                         TextStream& surface, NumericError& error, ParallelFor& parallel);

}  // namespace vantrel
