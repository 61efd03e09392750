// Solving one set of a run: its steps run on the calling thread with every stream captured
// (run/capture_log.h), and what they write goes to the writer whenever it has grown and at
// every step. A set is solved without the set before it; the writer completes what needs that
// set (run/carry.h).
#pragma once

#include "model/parallel_for.h"
#include "run/output_queue.h"
#include "run/set_steps.h"

namespace vantrel {

/// Solves the set of `unit` and completes the unit; the loops inside the set run on
/// `parallel`. With `keep_flushes` the capture keeps every flush of the set's streams, so that
/// the writer flushes each line as the set writes it. Never throws: an exception becomes the
/// unit's internal error.
void solve_unit(OutputQueue& queue, OutputQueue::Unit& unit, ParallelFor& parallel,
                SetSolver& solver, bool keep_flushes);

}  // namespace vantrel
