/*
 * Integrates the pair by the vector path first and falls back to a plain loop, which alone writes
 * messages, when that path declines. Both share the polynomial, weights and final scaling, so the
 * choice of path does not show in the results.
 */
#include "solver/integrate.h"

#include <cmath>

#include "model/messages.h"
#include "solver/integrate_kernels.h"

namespace vantrel {
namespace {

/// The out-of-line path of a small denominator; returns true when the set must stop.
[[gnu::noinline, gnu::cold]] bool small_denominator(double d, bool& warned, TextStream& err) {
  if (!warned) {
    err << messages::kSmallDenominator;
    warned = true;
  }
  if (d < error_threshold) {
    err << messages::kDenominatorBelowLimit;
    return true;
  }
  return false;
}

}  // namespace

bool integrate_reference(double a, double b, const Integrand& f, double& J1, double& J2,
                         TextStream& err) {
  const int n = f.intervals;
  const double h = (b - a) / n;
  double sum1 = 0, sum2 = 0;
  bool warned = false;
  for (int i = 0; i <= n; ++i) {
    const double t = i * h + a;
    const double d = std::sqrt(std::fabs(integrand_polynomial(t, f)));
    // A d of 1e-50 warns and the sum goes on; 1e-120, or 0 on a root, stops the call. A NaN d
    // fails the comparison and runs through to the results.
    if (d < warning_threshold && small_denominator(d, warned, err)) {
      J1 = sum1;
      J2 = sum2;
      return false;
    }
    const double f1 = 1 / d;
    const double f2 = t / d;
    const double w = simpson_weight(i, n);
    sum1 = sum1 + w * f1;
    sum2 = sum2 + w * f2;
  }
  simpson_results(sum1, sum2, h, J1, J2);
  return true;
}

bool Integrate(double a, double b, const Roots& roots, const Settings& settings, double& J1,
               double& J2, TextStream& err) {
  // An odd count would break Simpson's weight pattern; one interval more keeps the rule.
  const Integrand f{roots.tc, roots.tg, roots.ti,
                    settings.points % 2 == 0 ? settings.points : settings.points + 1};
  // A refusal leaves J1 and J2 untouched and no message written, so the plain loop can start
  // afresh.
  if (integrate_vector(a, b, f, J1, J2)) return true;
  return integrate_reference(a, b, f, J1, J2, err);
}

}  // namespace vantrel
