#include "output/no_drain.h"

#include <cmath>
#include <string>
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
  // Run at once (worth it for long tables only), each row keeps its own error and text; the
  // first failing row in table order counts, as it would in order (the test seam's call count
  // included: row i is the (i+1)-th call from here).
  const int rows = settings.surface_points - 1;
  constexpr int kRowsWorthSharing = 64;
  struct Row {
    NumericError error;
    std::string report, surface;
  };
  std::vector<Row> computed;
  if (parallel != nullptr && rows >= kRowsWorthSharing) {
    computed.resize(static_cast<std::size_t>(rows));
    parallel->run(rows, [&](int index) {
      Row& row = computed[static_cast<std::size_t>(index)];
      if (error.fail_on_call > index) row.error.fail_on_call = error.fail_on_call - index;
      const double X = surface_fraction(settings, index + 1);
      const double Y = ordinate(index + 1, row.error);
      if (row.error.failed()) return;
      row.report = pair_text(X, Y, report.precision());
      row.surface = pair_text(X, 1 - Y, surface.precision());
    });
  }
  for (int i = 1; i < settings.surface_points; ++i) {
    if (!computed.empty()) {
      Row& row = computed[static_cast<std::size_t>(i - 1)];
      error.message = row.error.message;
      if (error.failed()) return false;
      report.line_feed() << row.report;
      surface.line_feed() << row.surface;
      continue;
    }
    const double X = surface_fraction(settings, i);
    const double Y = ordinate(i, error);
    if (error.failed()) return false;
    report.line_feed() << X << sep << Y;
    surface.line_feed() << X << sep << 1 - Y;
  }
  report << "\n1.0   1.0";
  surface << "\n1.0   0.0";
  return true;
}

}  // namespace vantrel
