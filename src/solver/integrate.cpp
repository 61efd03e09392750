#include "solver/integrate.h"

#include <cmath>

#include "solver/integrate_kernels.h"

namespace vantrel {
namespace {

/// The out-of-line path of a small denominator; returns true when the set must stop.
[[gnu::noinline, gnu::cold]] bool small_denominator(double d, bool& warned, CaseRecord& record,
                                                    TextStream& err) {
  if (!warned) {
    err << "\t\t\nWARNING: Value of denomintor in function Integrate is very less.\n"
           "This may introduce unexpected error in the results...\n";
    warned = true;
  }
  if (d < 1e-100) {
    err << "\t\t\nERROR: Value of denominator in function Integrate is now below 1.0e-100...\n"
           "Can't continue further.\n";
    record.set_error = 1;
    return true;
  }
  return false;
}

}  // namespace

void integrate_reference(double a, double b, const Integrand& f, double& J1, double& J2,
                         CaseRecord& record, TextStream& err) {
  const int n = f.intervals;
  const double h = (b - a) / n;
  double sum1 = 0, sum2 = 0;
  bool warned = false;
  for (int i = 0; i <= n; ++i) {
    const double t = i * h + a;
    const double p = (1 - t) * (f.ti - t) * (f.tg - t) * (f.tc - t) * t;
    const double d = std::sqrt(std::fabs(p));
    if (d < 1e-40 && small_denominator(d, warned, record, err)) {
      J1 = sum1;
      J2 = sum2;
      return;
    }
    const double f1 = 1 / d;
    const double f2 = t / d;
    const double w = (i == 0 || i == n) ? 1.0 : (i % 2 != 0 ? 4.0 : 2.0);
    sum1 = sum1 + w * f1;
    sum2 = sum2 + w * f2;
  }
  const double factor = (1.0 / 3.0) * h;
  J1 = sum1 * factor;
  J2 = sum2 * factor;
}

void Integrate(double a, double b, double& J1, double& J2, const Settings& settings,
               CaseRecord& record, TextStream& err) {
  // An odd count would break Simpson's weight pattern; one interval more keeps the rule.
  const Integrand f{record.tc, record.tg, record.ti,
                    settings.points % 2 == 0 ? settings.points : settings.points + 1};
  if (integrate_vector(a, b, f, J1, J2)) return;
  integrate_reference(a, b, f, J1, J2, record, err);
}

}  // namespace vantrel
