/*
 * Computes surface rows as ratios of an incomplete elliptic integral to the complete one. begin()
 * must succeed first, since compute() divides by the K_prime_ it stores.
 */
#include "solver/no_drain_surface.h"

#include <cmath>

namespace vantrel {

bool NoDrainSurface::begin(NumericError& error) {
  K_prime_ = elliptic_f(std::asin(1.0), discharge_.k_prime, error);
  return !error.failed();
}

int NoDrainSurface::compute(int first, int count, ParallelFor& parallel, NumericError& error,
                            std::vector<TableRow>& rows) const {
  constexpr int kRowsWorthSharing = 64;
  InOrder here;
  // The whole table's size decides, not count, so a short block of a long table is still shared.
  ParallelFor& runner = size() >= kRowsWorthSharing ? parallel : here;
  const SetInputs& in = in_;
  const double Q = discharge_.Q;
  const double r2 = discharge_.r2;
  // Each row keeps its own error.
  std::vector<NumericError> errors(static_cast<std::size_t>(count));
  rows.assign(static_cast<std::size_t>(count), TableRow());
  runner.run(count, [&](int j) {
    NumericError& row_error = errors[static_cast<std::size_t>(j)];
    const int index = first + j;
    const double X = surface_fraction(settings_, index + 1);
    const double s = (0.5 * in.B_h + X * in.L_h + Q) / (0.5 * in.B_h + Q);
    // Beyond the last pass's r the sine exceeds 1; the surface there is at its end value.
    double sine = std::sqrt((s * s - 1) * r2 / (s * s * (r2 - 1)));
    if (sine > 1) sine = 1;
    const double Y = elliptic_f(std::asin(sine), discharge_.k_prime, row_error) / K_prime_;
    if (row_error.failed()) return false;
    rows[static_cast<std::size_t>(j)] = {X, Y, X, 1 - Y};
    return true;
  });
  for (int j = 0; j < count; ++j) {
    // Scanning in row order reports the first failed row whatever order the threads finished in.
    // If rows 0 to 4 succeed and row 5 fails, 5 is returned, the number of usable rows, with row
    // 5's message in error.
    error.message = errors[static_cast<std::size_t>(j)].message;
    if (error.failed()) return j;
  }
  return count;
}

}  // namespace vantrel
