// Composite Simpson rule for the pair of integrals of 1/d(t) and t/d(t),
//   d(t) = sqrt|t (1 - t) (tc - t) (tg - t) (ti - t)|,
// over [a, b] with a fixed number of intervals and no treatment of singular ends.
#pragma once

#include "model/state.h"
#include "streams/text_stream.h"

namespace vantrel {

/// The roots of d(t) besides 0 and 1, as a pass of the solver has placed them.
struct Roots {
  double tc = 0, tg = 0, ti = 0;
};

inline Roots roots_of(const SetResult& record) {
  return {record.tc, record.tg, record.ti};
}

/// Integrates the pair over [a, b] by the composite Simpson rule, with no care for singular ends:
/// J1 = integral of 1/d, J2 = integral of t/d, with `points` intervals (an odd setting uses
/// one more, so the rule stays Simpson's). A denominator below 1e-40 warns once per call on
/// `err`; below 1e-100 it reports the error and returns false at once, J1 and J2 then holding
/// meaningless partial sums.
bool Integrate(double a, double b, const Roots& roots, const Settings& settings, double& J1,
               double& J2, TextStream& err);

}  // namespace vantrel
