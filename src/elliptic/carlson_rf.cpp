/*
 * Evaluates the integral by averaging the three arguments toward each other until they nearly
 * agree, then applying a short series around their mean; elliptic_f maps its angle and modulus
 * onto that routine and passes the error object through.
 */
#include "elliptic/carlson_rf.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/messages.h"

namespace vantrel {
namespace {

constexpr double kTiny = 1.5e-238;
constexpr double kHuge = 3e237;
// Deviations of at most 0.0025 leave only terms of sixth order out of the series, about 0.0025^6 =
// 2.4e-16.
constexpr double kTolerance = 0.0025;
constexpr double C1 = 1.0 / 24.0;
constexpr double C2 = 0.1;
constexpr double C3 = 3.0 / 44.0;
constexpr double C4 = 1.0 / 14.0;

}  // namespace

double rf(double x, double y, double z, NumericError& error) {
  if (std::min({x, y, z}) < 0 || std::min({x + y, x + z, y + z}) < kTiny ||
      std::max({x, y, z}) > kHuge) {
    if (!error.failed()) error.message = messages::kInvalidRfArguments;
    return std::numeric_limits<double>::quiet_NaN();
  }
  double xt = x, yt = y, zt = z;
  double mean, dx, dy, dz;
  // Each step divides the deviations by about four; a NaN argument leaves after one step.
  do {
    const double sx = std::sqrt(xt), sy = std::sqrt(yt), sz = std::sqrt(zt);
    const double lambda = sx * (sy + sz) + sy * sz;
    xt = 0.25 * (xt + lambda);
    yt = 0.25 * (yt + lambda);
    zt = 0.25 * (zt + lambda);
    mean = (1.0 / 3.0) * (xt + yt + zt);
    dx = (mean - xt) / mean;
    dy = (mean - yt) / mean;
    dz = (mean - zt) / mean;
  } while (std::max({std::fabs(dx), std::fabs(dy), std::fabs(dz)}) > kTolerance);
  // The three deviations sum to zero, so dx * dy + dz * (dx + dy) shortens to this.
  const double e2 = dx * dy - dz * dz;
  const double e3 = dx * dy * dz;
  return (1 + (C1 * e2 - C2 - C3 * e3) * e2 + C4 * e3) / std::sqrt(mean);
}

double elliptic_f(double phi, double k, NumericError& error) {
  const double s = std::sin(phi);
  const double c = std::cos(phi);
  // The factored form keeps digits that 1 - k * k * s * s would lose to cancellation when |k * s|
  // is near 1.
  return s * rf(c * c, (1 - k * s) * (1 + k * s), 1.0, error);
}

}  // namespace vantrel
