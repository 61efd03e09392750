#include "output/no_drain.h"

#include <cmath>
#include <string_view>
#include <vector>

#include "elliptic/carlson_rf.h"

namespace vantrel {
namespace {
// Last-digit noise can make the estimates alternate forever at a tolerance near 1e-14.
constexpr int kMaxPasses = 1000;
}  // namespace

bool no_drain_comparison(const Settings& settings, const CaseRecord& c, Streams& streams,
                         NumericError& error, ParallelFor* parallel) {
  TextStream& report = streams.report_file;
  TextStream& surface = streams.surface_file;
  const std::string_view sep = column_separator;
  const double phi0 = std::asin(1.0);

  double Q = 0, r2 = 0, k_prime = 0;
  for (int pass = 1; pass <= kMaxPasses; ++pass) {
    const double Q_prev = Q;
    const double a = 0.5 * c.B_h + Q_prev;
    const double r = (a + c.L_h) / a;
    r2 = r * r;
    const double k = std::sqrt(1 / r2);
    k_prime = std::sqrt((r2 - 1) / r2);
    Q = elliptic_f(phi0, k_prime, error) / elliptic_f(phi0, k, error);
    if (error.failed()) return false;
    if (!(std::fabs((Q - Q_prev) / Q) > settings.seepage_accuracy)) break;
  }

  report << "\nCorresponding values without intermediate drain..."
         << "\nqc/kh = " << Q
         << "\nFree Surface without intermediate drain...\n   x/L     y/h\n0.0   0.0";
  surface << "\nFree Surf. W/o Int. drain...\nx/L     1-y/h\n0.0   1.0";
  const double K_prime = elliptic_f(phi0, k_prime, error);
  if (error.failed()) return false;
  auto ordinate = [&](int i, NumericError& row_error) {
    const double X = surface_fraction(settings, i);
    const double s = (0.5 * c.B_h + X * c.L_h + Q) / (0.5 * c.B_h + Q);
    // Beyond the last pass's r the sine exceeds 1; the surface there is at its end value.
    double sine = std::sqrt((s * s - 1) * r2 / (s * s * (r2 - 1)));
    if (sine > 1) sine = 1;
    const double phi = std::asin(sine);
    return elliptic_f(phi, k_prime, row_error) / K_prime;
  };
  // Run at once, each row keeps its own error; the first failing row in table order counts,
  // as it would in order (the test seam's call count included: row i is the (i+1)-th call).
  const int rows = settings.surface_points - 1;
  std::vector<double> ordinates;
  std::vector<NumericError> row_errors;
  if (parallel != nullptr && rows > 1) {
    ordinates.resize(static_cast<std::size_t>(rows));
    row_errors.resize(static_cast<std::size_t>(rows));
    parallel->run(rows, [&](int row) {
      NumericError& row_error = row_errors[static_cast<std::size_t>(row)];
      if (error.fail_on_call > row) row_error.fail_on_call = error.fail_on_call - row;
      ordinates[static_cast<std::size_t>(row)] = ordinate(row + 1, row_error);
    });
  }
  for (int i = 1; i < settings.surface_points; ++i) {
    const double X = surface_fraction(settings, i);
    double Y;
    if (ordinates.empty()) {
      Y = ordinate(i, error);
    } else {
      Y = ordinates[static_cast<std::size_t>(i - 1)];
      error.message = row_errors[static_cast<std::size_t>(i - 1)].message;
    }
    if (error.failed()) return false;
    report.line_feed() << X << sep << Y;
    surface.line_feed() << X << sep << 1 - Y;
  }
  report << "\n1.0   1.0";
  surface << "\n1.0   0.0";
  return true;
}

}  // namespace vantrel
