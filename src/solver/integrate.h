// Composite Simpson rule for the pair of integrals of 1/d(t) and t/d(t),
//   d(t) = sqrt|t (1 - t) (tc - t) (tg - t) (ti - t)|,
// over [a, b] with a fixed number of intervals and no treatment of singular ends.
#pragma once

#include "model/state.h"
#include "streams/text_stream.h"

namespace vantrel {

/// J1 = integral of 1/d, J2 = integral of t/d over [a, b], with `points` intervals (an odd
/// setting uses one more, so the rule stays Simpson's). A denominator below 1e-40 warns once
/// per call on `err`; below 1e-100 it reports the error, sets record.set_error and stops.
void Integrate(double a, double b, double& J1, double& J2, const Settings& settings,
               CaseRecord& record, TextStream& err);

}  // namespace vantrel
