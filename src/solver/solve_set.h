// The main iteration of a set: a fixed-point iteration on the discharges qc/kh and qd/kh.
#pragma once

#include "model/parallel_for.h"
#include "model/state.h"
#include "streams/streams.h"

namespace vantrel {

/// Solves the set whose inputs are in `record`: each pass maps the discharges to tc, tg, ti,
/// evaluates I1..I10, places tf and computes qc/kh, qci/kh, hf/h and qd/kh, until both
/// discharges change by at most seepage_accuracy. Writes a trace line per pass when tracing is
/// on; on failure record.set_error is 1 and the message is on standard error.
/// With `parallel` the independent integrals of a pass are evaluated at once.
void solve_set(const Settings& settings, CaseRecord& record, Streams& streams,
               ParallelFor* parallel = nullptr);

}  // namespace vantrel
