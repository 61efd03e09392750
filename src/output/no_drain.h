// The comparison case: the same cell without its intermediate drain, in closed form.
#pragma once

#include "elliptic/carlson_rf.h"
#include "model/parallel_for.h"
#include "model/state.h"
#include "streams/streams.h"

namespace vantrel {

/// Finds the discharge Q = K(k')/K(k) of the cell without the intermediate drain by fixed-point
/// iteration (at most 1000 passes) and writes it with its free surface to the report file and
/// the free-surface file. False when an elliptic integral met the fatal numeric error (then in
/// `error`); the rows before it stay written. With `parallel` the rows are computed at once.
bool no_drain_comparison(const Settings& settings, const CaseRecord& record, Streams& streams,
                         NumericError& error, ParallelFor* parallel = nullptr);

}  // namespace vantrel
