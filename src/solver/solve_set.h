// The main iteration of a set: a fixed-point iteration on the discharges qc/kh and qd/kh.
#pragma once

#include "model/parallel_for.h"
#include "model/state.h"
#include "streams/text_stream.h"

namespace vantrel {

/// Solves the set `inputs` after the set whose result is `previous`: each pass maps the
/// discharges to tc, tg, ti, evaluates I1..I10, places tf and computes qc/kh, qci/kh, hf/h and
/// qd/kh, until both discharges change by at most seepage_accuracy. Writes a trace line per
/// pass to `trace` when tracing is on; on failure set_error is 1 and the message is on `err`.
/// The fields a failed first pass leaves unwritten are taken from `previous` and marked in
/// `inherited` (model/carried_fields.h), so the result with any other `previous` follows by
/// carry_from.
SetResult solve_set(const Settings& settings, const SetInputs& inputs, const SetResult& previous,
                    TextStream& err, TextStream& trace, ParallelFor& parallel);

}  // namespace vantrel
