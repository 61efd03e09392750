#include "output/free_surface.h"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "output/table_block.h"
#include "solver/iterations_batch.h"
#include "streams/number_format.h"

namespace vantrel {
namespace {

/// A row of both tables as the streams write it after its line feed.
struct RowTexts {
  std::string report, surface;
};

}  // namespace

bool free_surface_profiles(long long set_number, const Settings& settings, const SetInputs& in,
                           const SetResult& c, TextStream& report, TextStream& surface,
                           TextStream& err, ParallelFor& parallel) {
  const std::string_view sep = column_separator;
  const int rows = settings.surface_points;
  const double hb = 0.5 * in.B_h;
  // h1/h exactly 1 puts the drain level with the water table and changes the GHI formula.
  const bool level_drain = in.h1_h == 1.0;
  const double x0 = in.b_h / in.L_h + in.L1_L;
  const double length = in.L_h - in.b_h - in.L1_h;
  // With h1/h exactly 0 the ordinate yd/h1 is 0/0 and the segment's surface lies flat at h.
  const bool flat = in.h1_h == 0.0;

  // Point k (0-based) is row k + 1 of CDE, or of GHI from k = rows - 1 on; each is one
  // Iterations call from its segment's first point.
  const int cde_points = rows - 1;
  auto fraction = [&](int k) {
    return surface_fraction(settings, (k < cde_points ? k : k - cde_points) + 1);
  };
  auto add_point = [&](IterationsBatch& batch, int k) {
    const double X = fraction(k);
    if (k < cde_points) {
      const double u = (hb + X * in.L1_h + c.qc_kh) / (hb + c.qc_kh + in.L1_h);
      batch.add(c.tc, u * u);
    } else {
      const double v = (hb + X * length + c.qd_kh + in.b_h + in.L1_h) / (hb + c.qc_kh + in.L1_h);
      batch.add(c.tg, v * v);
    }
  };
  auto row = [&](int k, double S1, double S2) {
    const double X = fraction(k);
    if (k < cde_points) {
      const double Y =
          flat ? std::numeric_limits<double>::quiet_NaN() : (c.tf * S1 - S2) / (c.tf * c.I3 - c.I4);
      return RowTexts{pair_text(X, Y, report.precision()),
                      pair_text(X * in.L1_L, flat ? 1.0 : 1 - Y * in.h1_h, surface.precision())};
    }
    const double Y = level_drain ? (c.tf * S1 - S2) / ((c.I3 - c.I9) * c.tf - c.I4 + c.I10)
                                 : (c.tf * S1 - S2) / (c.tf * c.I9 - c.I10);
    return RowTexts{pair_text(X, Y, report.precision()),
                    pair_text(x0 + X * (1 - x0), level_drain ? Y : (1 - Y) * (1 - in.h1_h),
                              surface.precision())};
  };

  report << "\nFree Surface CDE...\n   xd/L1     yd/h1\n0.0   0.0";
  surface << "\n\nSet No. " << set_number << "\nx/L     (1-y/h)\n0.0   1.0";
  const int points = 2 * cde_points;
  std::vector<RowTexts> texts;
  for (int first = 0; first < points; first += kTableBlock) {
    const int count = std::min(kTableBlock, points - first);
    IterationsBatch batch(settings, roots_of(c));
    for (int k = first; k < first + count; ++k) add_point(batch, k);
    texts.assign(static_cast<std::size_t>(count), RowTexts());
    batch.run(parallel, [&](std::size_t j) {
      if (batch.end(j) == IterationsEnd::done) {
        texts[j] = row(first + static_cast<int>(j), batch.S1(j), batch.S2(j));
      }
    });
    for (int j = 0; j < count; ++j) {
      const int k = first + j;
      if (k == cde_points) {
        report << "\n1.0   1.0\n\nFree Surface GHI...\n   xh/L2   yh/"
               << (level_drain ? "h" : "(h-h1)") << "\n0.0   0.0";
        surface.line_feed() << in.L1_L << sep << 1 - in.h1_h;
        surface.line_feed() << x0 << sep << 1 - in.h1_h;
      }
      double S1 = 0, S2 = 0;
      if (batch.take(static_cast<std::size_t>(j), S1, S2, err) != IterationsEnd::done) return false;
      report.line_feed() << texts[static_cast<std::size_t>(j)].report;
      surface.line_feed() << texts[static_cast<std::size_t>(j)].surface;
    }
  }
  report << "\n1.0   1.0\n";
  surface << "\n1.0   0.0\n\n";
  return true;
}

}  // namespace vantrel
