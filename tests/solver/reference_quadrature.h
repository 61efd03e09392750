// An independent reference for the integrals of 1/d(t) and t/d(t) between two points that may be
// roots of d: t = a + (b - a) sin^2(theta) turns both end singularities into a smooth integrand.
#pragma once

#include <cmath>

namespace vantrel {

struct ReferencePair {
  double of_one, of_t;
};

inline ReferencePair reference_integrals(double a, double b, double tc, double tg, double ti) {
  const double pi = std::acos(-1.0);
  const int n = 20000;  // Simpson intervals on [0, pi/2]
  const double roots[] = {0, 1, tc, tg, ti};
  const double h = (pi / 2) / n;
  double s1 = 0, s2 = 0;
  for (int i = 0; i <= n; ++i) {
    const double theta = i * h;
    const double s = std::sin(theta), c = std::cos(theta);
    const double t = a + (b - a) * s * s;
    // Each factor (root - t) formed from (root - a), exact for the roots at the two ends.
    double p = 1, weight_factor = 2 * (b - a) * s * c;
    for (double r : roots) {
      double factor = r == b ? (b - a) * c * c : (r - a) - (b - a) * s * s;
      p *= factor;
    }
    double g = weight_factor == 0 ? 0 : weight_factor / std::sqrt(std::fabs(p));
    if (i == 0 || i == n) {
      // The limit at an end that is a root is finite; at an end that is not, it is 0.
      const double e = i == 0 ? a : b;
      double rest = 1;
      bool is_root = false;
      for (double r : roots) {
        if (r == e && !is_root) {
          is_root = true;
          continue;
        }
        rest *= r - e;
      }
      g = is_root ? 2 * std::sqrt(std::fabs(b - a)) / std::sqrt(std::fabs(rest)) : 0;
    }
    const double w = (i == 0 || i == n) ? 1 : (i % 2 ? 4 : 2);
    s1 += w * g;
    s2 += w * g * t;
  }
  return {s1 * h / 3, s2 * h / 3};
}

}  // namespace vantrel
