#include "output/free_surface.h"

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "solver/iterations_batch.h"
#include "streams/number_format.h"

namespace vantrel {
namespace {

/// A row of both tables as the streams write it after its line feed.
struct RowTexts {
  std::string report, surface;
};

}  // namespace

void free_surface_profiles(long long set_number, const Settings& settings, CaseRecord& c,
                           Streams& streams, ParallelFor* parallel) {
  TextStream& report = streams.report_file;
  TextStream& surface = streams.surface_file;
  const std::string_view sep = column_separator;
  const int rows = settings.surface_points;
  const double hb = 0.5 * c.B_h;
  // h1/h exactly 1 puts the drain level with the water table and changes the GHI formula.
  const bool level_drain = c.h1_h == 1.0;
  const double x0 = c.b_h / c.L_h + c.L1_L;
  const double length = c.L_h - c.b_h - c.L1_h;

  // Each table point is one Iterations call from its segment's first point; the calls of both
  // segments may run at once, their rows and messages still come out in table order.
  IterationsBatch points(settings, c, streams.err, parallel);
  for (int i = 1; i < rows; ++i) {
    const double X = surface_fraction(settings, i);
    const double u = (hb + X * c.L1_h + c.qc_kh) / (hb + c.qc_kh + c.L1_h);
    points.add(c.tc, u * u);
  }
  for (int i = 1; i < rows; ++i) {
    const double X = surface_fraction(settings, i);
    const double v = (hb + X * length + c.qd_kh + c.b_h + c.L1_h) / (hb + c.qc_kh + c.L1_h);
    points.add(c.tg, v * v);
  }
  points.run();

  // Point k (0-based) is row k + 1 of CDE, or of GHI from k = rows - 1 on.
  const std::size_t cde_points = static_cast<std::size_t>(rows - 1);
  // With h1/h exactly 0 the ordinate yd/h1 is 0/0 and the segment's surface lies flat at h.
  const bool flat = c.h1_h == 0.0;
  auto row = [&](std::size_t k, double S1, double S2) {
    const bool cde = k < cde_points;
    const double X = surface_fraction(settings, static_cast<int>(cde ? k : k - cde_points) + 1);
    if (cde) {
      const double Y =
          flat ? std::numeric_limits<double>::quiet_NaN() : (c.tf * S1 - S2) / (c.tf * c.I3 - c.I4);
      return RowTexts{pair_text(X, Y, report.precision()),
                      pair_text(X * c.L1_L, flat ? 1.0 : 1 - Y * c.h1_h, surface.precision())};
    }
    const double Y = level_drain ? (c.tf * S1 - S2) / ((c.I3 - c.I9) * c.tf - c.I4 + c.I10)
                                 : (c.tf * S1 - S2) / (c.tf * c.I9 - c.I10);
    return RowTexts{pair_text(X, Y, report.precision()),
                    pair_text(x0 + X * (1 - x0), level_drain ? Y : (1 - Y) * (1 - c.h1_h),
                              surface.precision())};
  };
  // When the points were integrated at once, their rows are formatted at once too.
  std::vector<RowTexts> texts;
  if (points.computed()) {
    texts.resize(2 * cde_points);
    parallel->run(static_cast<int>(texts.size()), [&](int k) {
      double S1, S2;
      const std::size_t at = static_cast<std::size_t>(k);
      if (points.peek(at, S1, S2)) texts[at] = row(at, S1, S2);
    });
  }
  std::size_t next = 0;
  auto write_row = [&]() {
    double S1 = 0, S2 = 0;
    if (!points.take(next, S1, S2)) return false;
    const RowTexts text = texts.empty() ? row(next, S1, S2) : std::move(texts[next]);
    ++next;
    report.line_feed() << text.report;
    surface.line_feed() << text.surface;
    return true;
  };

  report << "\nFree Surface CDE...\n   xd/L1     yd/h1\n0.0   0.0";
  surface << "\n\nSet No. " << set_number << "\nx/L     (1-y/h)\n0.0   1.0";
  for (int i = 1; i < rows; ++i) {
    if (!write_row()) {
      c.set_error = 1;
      return;
    }
  }

  report << "\n1.0   1.0\n\nFree Surface GHI...\n   xh/L2   yh/" << (level_drain ? "h" : "(h-h1)")
         << "\n0.0   0.0";
  surface.line_feed() << c.L1_L << sep << 1 - c.h1_h;
  surface.line_feed() << x0 << sep << 1 - c.h1_h;
  for (int i = 1; i < rows; ++i) {
    if (!write_row()) {
      c.set_error = 1;
      return;
    }
  }
  report << "\n1.0   1.0\n";
  surface << "\n1.0   0.0\n\n";
}

}  // namespace vantrel
