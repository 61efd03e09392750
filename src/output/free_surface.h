// The free-surface tables CDE and GHI of a solved set.
#pragma once

#include "model/parallel_for.h"
#include "model/state.h"
#include "streams/streams.h"

namespace vantrel {

/// Writes both segments to the report file (in each segment's own coordinates) and to the
/// free-surface file (x/L against 1 - y/h). A failure inside the integration stops at once and
/// leaves record.set_error set; what was written before stays. With `parallel` the points are
/// integrated at once beforehand, and their messages and rows still come out in table order.
void free_surface_profiles(long long set_number, const Settings& settings, CaseRecord& record,
                           Streams& streams, ParallelFor* parallel = nullptr);

}  // namespace vantrel
