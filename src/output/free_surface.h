// The free-surface tables CDE and GHI of a solved set.
#pragma once

#include "model/parallel_for.h"
#include "model/state.h"
#include "streams/text_stream.h"

namespace vantrel {

/// Writes both segments to `report` (in each segment's own coordinates) and to `surface` (x/L
/// against 1 - y/h). A failure inside the integration stops at once with its messages on `err`
/// and returns false; what was written before stays. The points are integrated on the threads
/// of `parallel`, a block at a time, and their messages and rows come out in table order.
bool free_surface_profiles(long long set_number, const Settings& settings, const SetInputs& inputs,
                           const SetResult& result, TextStream& report, TextStream& surface,
                           TextStream& err, ParallelFor& parallel);

}  // namespace vantrel
