#include "solver/iterations.h"

#include <cmath>

#include "model/messages.h"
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

IterationsEnd Iterations(double a, double b, const Roots& roots, const Settings& settings,
                         double& S1, double& S2, TextStream& err) {
  const double accuracy = settings.accuracy;
  const double m = a + (b - a) * 0.5;
  double J1 = 0, J2 = 0;

  double P1 = 0, P2 = 0;
  double upper = m;
  for (int k = 1;;) {
    const double lower = a + (upper - a) * 0.5;
    if (!Integrate(lower, upper, roots, settings, J1, J2, err)) {
      return IterationsEnd::failed_unwritten;
    }
    P2 = P2 + J2;
    P1 = P1 + J1;
    if (piece_negligible(J1, P1, accuracy) && piece_negligible(J2, P2, accuracy)) break;
    upper = lower;
    if (++k > kLowerHalfPieces) {
      err << messages::kIterationsError << kLowerHalfPieces << messages::kIterationsLimit;
      S1 = 0;
      S2 = 0;
      return IterationsEnd::failed;
    }
  }

  S1 = 0;
  S2 = 0;
  bool finished = true;
  double lower = m;
  for (int k = 1;;) {
    const double next = lower + (b - lower) * 0.5;
    if (!Integrate(lower, next, roots, settings, J1, J2, err)) return IterationsEnd::failed;
    S1 = S1 + J1;
    S2 = S2 + J2;
    if (piece_negligible(J1, S1, accuracy) && piece_negligible(J2, S2, accuracy)) break;
    lower = next;
    if (++k > settings.max_main_iterations) {
      err << messages::kIterationsError << settings.max_main_iterations
          << messages::kIterationsLimit;
      finished = false;  // the sums so far still count, as on success
      break;
    }
  }
  S1 = S1 + P1;
  S2 = S2 + P2;
  return finished ? IterationsEnd::done : IterationsEnd::failed;
}

}  // namespace vantrel
