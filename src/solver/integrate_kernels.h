// The two implementations behind Integrate. Both give the same bits: the vector one computes
// four samples at a time but adds the weighted terms one by one in sample order.
#pragma once

#include "model/state.h"
#include "streams/text_stream.h"

namespace vantrel {

/// Roots of the integrand's polynomial besides 0 and 1, and the Simpson interval count (even).
struct Integrand {
  double tc, tg, ti;
  int intervals;
};

/// The plain loop, with the small-denominator warning and error.
void integrate_reference(double a, double b, const Integrand& f, double& J1, double& J2,
                         CaseRecord& record, TextStream& err);

/// AVX2 path: false (outputs untouched) when the CPU lacks AVX2 or any denominator is below
/// 1e-40, so that the caller redoes the call with the plain loop and its messages.
bool integrate_vector(double a, double b, const Integrand& f, double& J1, double& J2);

/// True when integrate_vector can run on this CPU.
bool vector_path_available();

}  // namespace vantrel
