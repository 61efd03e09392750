// Integration of the pair 1/d(t), t/d(t) over [a, b] with singular ends: each half of the
// interval is covered by pieces that halve in length toward its end, until the last piece adds
// no more than `accuracy` of the half's sum.
#pragma once

#include "model/state.h"
#include "streams/text_stream.h"

namespace vantrel {

/// S1 = integral of 1/d, S2 = integral of t/d over [a, b]. The lower half takes at most 50
/// pieces, the upper half at most max_main_iterations; reaching a limit reports it on `err` and
/// sets record.set_error. S1 and S2 may be fields of `record`.
void Iterations(double a, double b, double& S1, double& S2, const Settings& settings,
                CaseRecord& record, TextStream& err);

}  // namespace vantrel
