#include "output/no_drain.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "output/table_block.h"
#include "solver/no_drain_discharge.h"
#include "streams/number_format.h"

namespace vantrel {

bool no_drain_comparison(const Settings& settings, const SetInputs& c, TextStream& report,
                         TextStream& surface, NumericError& error, ParallelFor& parallel) {
  NoDrainDischarge discharge;
  if (!no_drain_discharge(settings, c, error, discharge)) return false;
  const double Q = discharge.Q;
  const double r2 = discharge.r2;
  const double k_prime = discharge.k_prime;

  report << "\nCorresponding values without intermediate drain..."
         << "\nqc/kh = " << Q
         << "\nFree Surface without intermediate drain...\n   x/L     y/h\n0.0   0.0";
  surface << "\nFree Surf. W/o Int. drain...\nx/L     1-y/h\n0.0   1.0";
  const double K_prime = elliptic_f(std::asin(1.0), k_prime, error);
  if (error.failed()) return false;

  // Each row keeps its own error and text; the first failing row in table order counts, as it
  // would in order.
  struct Row {
    NumericError error;
    std::string report, surface;
  };
  const int rows = settings.surface_points - 1;
  constexpr int kRowsWorthSharing = 64;
  InOrder here;
  ParallelFor& runner = rows >= kRowsWorthSharing ? parallel : here;
  std::vector<Row> block;
  for (int first = 0; first < rows; first += kTableBlock) {
    const int count = std::min(kTableBlock, rows - first);
    block.assign(static_cast<std::size_t>(count), Row());
    runner.run(count, [&](int j) {
      Row& row = block[static_cast<std::size_t>(j)];
      const int index = first + j;
      const double X = surface_fraction(settings, index + 1);
      const double s = (0.5 * c.B_h + X * c.L_h + Q) / (0.5 * c.B_h + Q);
      // Beyond the last pass's r the sine exceeds 1; the surface there is at its end value.
      double sine = std::sqrt((s * s - 1) * r2 / (s * s * (r2 - 1)));
      if (sine > 1) sine = 1;
      const double Y = elliptic_f(std::asin(sine), k_prime, row.error) / K_prime;
      if (row.error.failed()) return false;
      row.report = pair_text(X, Y, report.precision());
      row.surface = pair_text(X, 1 - Y, surface.precision());
      return true;
    });
    for (const Row& row : block) {
      error.message = row.error.message;
      if (error.failed()) return false;
      report.line_feed() << row.report;
      surface.line_feed() << row.surface;
    }
  }
  report << "\n1.0   1.0";
  surface << "\n1.0   0.0";
  return true;
}

}  // namespace vantrel
