// The comparison case: the same cell without its intermediate drain, in closed form.
#pragma once

#include "run/state.h"
#include "run/streams.h"

namespace vantrel {

/// Finds the discharge Q = K(k')/K(k) of the cell without the intermediate drain by fixed-point
/// iteration (at most 1000 passes) and writes it with its free surface to the report file and
/// the free-surface file.
void no_drain_comparison(const Settings& settings, const CaseRecord& record, Streams& streams);

}  // namespace vantrel
