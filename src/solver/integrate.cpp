#include "solver/integrate.h"

#include <cmath>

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

void Integrate(double a, double b, double& J1, double& J2, const Settings& settings,
               CaseRecord& record, TextStream& err) {
  const int intervals = settings.points % 2 == 0 ? settings.points : settings.points + 1;
  const double h = (b - a) / intervals;
  const double tc = record.tc, tg = record.tg, ti = record.ti;
  double sum1 = 0, sum2 = 0;
  bool warned = false;
  for (int i = 0; i <= intervals; ++i) {
    const double t = i * h + a;
    const double p = (1 - t) * (ti - t) * (tg - t) * (tc - t) * t;
    const double d = std::sqrt(std::fabs(p));
    if (d < 1e-40 && small_denominator(d, warned, record, err)) {
      J1 = sum1;
      J2 = sum2;
      return;
    }
    const double f1 = 1 / d;
    const double f2 = t / d;
    const double w = (i == 0 || i == intervals) ? 1.0 : (i % 2 != 0 ? 4.0 : 2.0);
    sum1 = sum1 + w * f1;
    sum2 = sum2 + w * f2;
  }
  const double factor = (1.0 / 3.0) * h;
  J1 = sum1 * factor;
  J2 = sum2 * factor;
}

}  // namespace vantrel
