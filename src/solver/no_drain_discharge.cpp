/*
 * Finds the discharge by fixed-point iteration, each pass building the moduli from the previous
 * estimate and taking a ratio of two elliptic integrals.
 */
#include "solver/no_drain_discharge.h"

#include <cmath>

namespace vantrel {
namespace {
// Last-digit noise can make the estimates alternate forever at a tolerance near 1e-14.
constexpr int kMaxPasses = 1000;
}  // namespace

bool no_drain_discharge(const Settings& settings, const SetInputs& in, NumericError& error,
                        NoDrainDischarge& discharge) {
  const double phi0 = std::asin(1.0);
  double Q = 0, r2 = 0, k_prime = 0;
  for (int pass = 1; pass <= kMaxPasses; ++pass) {
    const double Q_prev = Q;
    const double a = 0.5 * in.B_h + Q_prev;
    const double r = (a + in.L_h) / a;
    r2 = r * r;
    const double k = std::sqrt(1 / r2);
    k_prime = std::sqrt((r2 - 1) / r2);
    Q = elliptic_f(phi0, k_prime, error) / elliptic_f(phi0, k, error);
    if (error.failed()) return false;
    // Written as a negated > so that a NaN estimate also ends the loop. Running out of passes is
    // no failure: the last estimate is returned.
    if (!(std::fabs((Q - Q_prev) / Q) > settings.seepage_accuracy)) break;
  }
  discharge = {Q, r2, k_prime};
  return true;
}

}  // namespace vantrel
