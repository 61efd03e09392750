#include "solver/iterations.h"

#include <cmath>

#include "solver/integrate.h"

namespace vantrel {
namespace {

constexpr int kLowerHalfPieces = 50;

/// A piece finishes its half when its share of the half's sum is within the accuracy. A piece
/// and sum both exactly 0 (an empty interval off any root) also finish it.
bool piece_negligible(double piece, double sum, double accuracy) {
  if (piece == 0 && sum == 0) return true;
  return std::fabs(piece / sum) <= accuracy;
}

}  // namespace

void Iterations(double a, double b, double& S1, double& S2, const Settings& settings,
                CaseRecord& record, TextStream& err) {
  const double accuracy = settings.accuracy;
  const double m = a + (b - a) * 0.5;
  double J1 = 0, J2 = 0;

  double P1 = 0, P2 = 0;
  double upper = m;
  for (int k = 1;;) {
    const double lower = a + (upper - a) * 0.5;
    Integrate(lower, upper, J1, J2, settings, record, err);
    if (record.set_error != 0) return;
    P2 = P2 + J2;
    P1 = P1 + J1;
    if (piece_negligible(J1, P1, accuracy) && piece_negligible(J2, P2, accuracy)) break;
    upper = lower;
    if (++k > kLowerHalfPieces) {
      err << "\t\t\nError: 50 Iterations in function Iterations already performed\n"
             "Discountinuing this set...\n";
      record.set_error = 1;
      S1 = 0;
      S2 = 0;
      return;
    }
  }

  S1 = 0;
  S2 = 0;
  double lower = m;
  for (int k = 1;;) {
    const double next = lower + (b - lower) * 0.5;
    Integrate(lower, next, J1, J2, settings, record, err);
    if (record.set_error != 0) return;
    S1 = S1 + J1;
    S2 = S2 + J2;
    if (piece_negligible(J1, S1, accuracy) && piece_negligible(J2, S2, accuracy)) break;
    lower = next;
    if (++k > settings.max_main_iterations) {
      err << "\t\t\nError: " << settings.max_main_iterations
          << " Iterations in function Iterations already performed\n"
             "Discountinuing this set...\n";
      record.set_error = 1;
      break;
    }
  }
  S1 = S1 + P1;
  S2 = S2 + P2;
}

}  // namespace vantrel
