// The two implementations behind Integrate and what they share. Both give the same bits: the
// vector one computes four samples at a time but adds the weighted terms one by one in sample
// order.
#pragma once

#include <cmath>
#include <limits>

#include "streams/text_stream.h"

namespace vantrel {

/// Roots of the integrand's polynomial besides 0 and 1, and the Simpson interval count (even).
struct Integrand {
  double tc, tg, ti;
  int intervals;
};

/// A denominator below this gives the warning (once per call).
inline constexpr double warning_threshold = 1e-40;
/// A denominator below this ends the computation of the set.
inline constexpr double error_threshold = 1e-100;

/// The polynomial under the root of d(t), multiplied in this order.
inline double integrand_polynomial(double t, const Integrand& f) {
  return (1 - t) * (f.ti - t) * (f.tg - t) * (f.tc - t) * t;
}

/// Simpson weight of sample i of n intervals: 1 at the ends, 4 at odd, 2 at even indices.
inline double simpson_weight(int i, int n) {
  return (i == 0 || i == n) ? 1.0 : (i % 2 != 0 ? 4.0 : 2.0);
}

/// Scales the weighted sums by h/3 into the results. A NaN result (from a NaN or infinite limit
/// or root) becomes the one quiet NaN: which operand's NaN an operation passes on depends on
/// the compiler's operand order, and the two paths must agree to the bit.
inline void simpson_results(double sum1, double sum2, double h, double& J1, double& J2) {
  const double factor = (1.0 / 3.0) * h;
  J1 = sum1 * factor;
  J2 = sum2 * factor;
  if (std::isnan(J1)) J1 = std::numeric_limits<double>::quiet_NaN();
  if (std::isnan(J2)) J2 = std::numeric_limits<double>::quiet_NaN();
}

/// Adds samples first..n one at a time, as the plain loop does: the tail of the vector paths.
/// False at a denominator below the warning threshold.
inline bool add_samples(int first, double a, double h, const Integrand& f, double& sum1,
                        double& sum2) {
  for (int i = first; i <= f.intervals; ++i) {
    const double t = i * h + a;
    const double d = std::sqrt(std::fabs(integrand_polynomial(t, f)));
    if (d < warning_threshold) return false;
    const double w = simpson_weight(i, f.intervals);
    sum1 = sum1 + w * (1 / d);
    sum2 = sum2 + w * (t / d);
  }
  return true;
}

/// The plain loop, with the small-denominator warning and error; false after the error.
bool integrate_reference(double a, double b, const Integrand& f, double& J1, double& J2,
                         TextStream& err);

/// AVX2 path: false (outputs untouched) when the CPU lacks AVX2 or any denominator is below
/// the warning threshold, so that the caller redoes the call with the plain loop and its
/// messages.
bool integrate_vector(double a, double b, const Integrand& f, double& J1, double& J2);

/// True when integrate_vector can run on this CPU.
bool vector_path_available();

}  // namespace vantrel
