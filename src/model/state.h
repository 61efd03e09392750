// The run settings, a set's inputs and result, and the fixed free-surface fractions.
#pragma once

#include <array>
#include <cstddef>

namespace vantrel {

/// Numerical settings; setting lines of the input file change them for the sets that follow.
/// Their letters, bounds and meanings: model/description.h.
struct Settings {
  double accuracy = 0.0001;        // relative tolerance of a piece
  double seepage_accuracy = 0.01;  // relative tolerance of a pass
  int max_main_iterations = 100;
  int points = 500;
  int surface_points = 20;
  int trace = 0;                // nonzero: trace on
  int free_surface_output = 1;  // nonzero: free-surface tables on
  int no_drain_output = 1;      // nonzero: comparison case on
};

/// The five inputs of one accepted set and L1/h = L1/L * L/h, as the reader accepted them
/// (their bounds: model/description.h).
struct SetInputs {
  double L_h = 0, B_h = 0, L1_L = 0, L1_h = 0, b_h = 0, h1_h = 0;
};

/// What solving a set gives: its parameters, integrals, results and counters. `inherited`
/// marks the fields that the set did not compute itself (see model/carried_fields.h).
struct SetResult {
  double tc = 0, tg = 0, ti = 0, tf = 0;
  double I1 = 0, I2 = 0, I3 = 0, I4 = 0, I5 = 0, I6 = 0, I7 = 0, I8 = 0, I9 = 0, I10 = 0;
  double qc_kh = 0, qci_kh = 0, hf_h = 0, qd_kh = 0;
  int main_iterations = 0;
  int set_error = 0;
  unsigned inherited = 0;
};

/// Where point F lies: on C-E (tf < 1), on E-G (1 <= tf < tg), at G itself (tf == tg), beyond
/// G (tf > tg), or nowhere when tf is not a number. A pass uses the formulas of GI for the last
/// three; the report names C-E and G-I only, so F exactly at G gets no line there.
enum class PointF { CE, EG, at_G, GI, undefined };

inline PointF point_f(double tf, double tg) {
  if (tf < 1) return PointF::CE;
  if (tf < tg) return PointF::EG;
  if (tf == tg) return PointF::at_G;
  return tf > tg ? PointF::GI : PointF::undefined;
}

/// Interior fractions of the free-surface tables when surface_points is 20: denser near both ends.
inline constexpr std::array<double, 19> surface_fractions = {
    0.01, 0.025, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3,   0.4, 0.5,
    0.6,  0.7,   0.75, 0.8, 0.85, 0.9, 0.95, 0.975, 0.99};

/// Fraction of interior point i (1..surface_points-1) of a free-surface table.
inline double surface_fraction(const Settings& settings, int i) {
  if (settings.surface_points == 20) return surface_fractions[static_cast<std::size_t>(i - 1)];
  return static_cast<double>(i) / static_cast<double>(settings.surface_points);
}

}  // namespace vantrel
