#include "output/free_surface.h"

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "solver/iterations.h"

namespace vantrel {
namespace {

/// The integrals from a segment's first point to one table point, and the messages they gave.
struct SurfacePoint {
  double S1 = 0, S2 = 0;
  bool failed = false;
  std::string messages;
};

/// Each table point is one Iterations call; run in order they write straight to standard error,
/// run at once they are kept per point and replayed in order.
class SurfacePoints {
 public:
  SurfacePoints(const Settings& settings, const Roots& roots, TextStream& err,
                ParallelFor* parallel)
      : settings_(settings), roots_(roots), err_(err), parallel_(parallel) {}

  /// Lower limits and upper limits of every point of both segments, in table order.
  void prepare(std::vector<double> lower, std::vector<double> upper) {
    lower_ = std::move(lower);
    upper_ = std::move(upper);
    if (parallel_ == nullptr) return;
    points_.assign(lower_.size(), SurfacePoint());
    parallel_->run(static_cast<int>(lower_.size()), [this](int i) {
      TextStream messages;
      messages.capture();
      integrate(static_cast<std::size_t>(i), messages, points_[static_cast<std::size_t>(i)]);
      points_[static_cast<std::size_t>(i)].messages = messages.text();
    });
  }

  /// Point i's integrals, its messages written to standard error; false when it failed.
  bool get(std::size_t i, double& S1, double& S2) {
    SurfacePoint point;
    if (parallel_ == nullptr) {
      integrate(i, err_, point);
    } else {
      point = points_[i];
      if (!point.messages.empty()) err_ << point.messages;
    }
    S1 = point.S1;
    S2 = point.S2;
    return !point.failed;
  }

 private:
  void integrate(std::size_t i, TextStream& err, SurfacePoint& point) const {
    point.failed = !Iterations(lower_[i], upper_[i], roots_, settings_, point.S1, point.S2, err);
  }

  const Settings& settings_;
  const Roots roots_;
  TextStream& err_;
  ParallelFor* parallel_;
  std::vector<double> lower_, upper_;
  std::vector<SurfacePoint> points_;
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

  std::vector<double> lower, upper;
  for (int i = 1; i < rows; ++i) {
    const double X = surface_fraction(settings, i);
    const double u = (hb + X * c.L1_h + c.qc_kh) / (hb + c.qc_kh + c.L1_h);
    lower.push_back(c.tc);
    upper.push_back(u * u);
  }
  for (int i = 1; i < rows; ++i) {
    const double X = surface_fraction(settings, i);
    const double v = (hb + X * length + c.qd_kh + c.b_h + c.L1_h) / (hb + c.qc_kh + c.L1_h);
    lower.push_back(c.tg);
    upper.push_back(v * v);
  }
  SurfacePoints points(settings, roots_of(c), streams.err, parallel);
  points.prepare(std::move(lower), std::move(upper));
  std::size_t next = 0;
  double S1 = 0, S2 = 0;

  report << "\nFree Surface CDE...\n   xd/L1     yd/h1\n0.0   0.0";
  surface << "\n\nSet No. " << set_number << "\nx/L     (1-y/h)\n0.0   1.0";
  for (int i = 1; i < rows; ++i) {
    const double X = surface_fraction(settings, i);
    if (!points.get(next++, S1, S2)) {
      c.set_error = 1;
      return;
    }
    // With h1/h exactly 0 the ordinate yd/h1 is 0/0 and the segment's surface lies flat at h.
    const bool flat = c.h1_h == 0.0;
    const double Y =
        flat ? std::numeric_limits<double>::quiet_NaN() : (c.tf * S1 - S2) / (c.tf * c.I3 - c.I4);
    report.line_feed() << X << sep << Y;
    surface.line_feed() << X * c.L1_L << sep << (flat ? 1.0 : 1 - Y * c.h1_h);
  }

  report << "\n1.0   1.0\n\nFree Surface GHI...\n   xh/L2   yh/" << (level_drain ? "h" : "(h-h1)")
         << "\n0.0   0.0";
  surface.line_feed() << c.L1_L << sep << 1 - c.h1_h;
  surface.line_feed() << x0 << sep << 1 - c.h1_h;
  for (int i = 1; i < rows; ++i) {
    const double X = surface_fraction(settings, i);
    if (!points.get(next++, S1, S2)) {
      c.set_error = 1;
      return;
    }
    const double Y = level_drain ? (c.tf * S1 - S2) / ((c.I3 - c.I9) * c.tf - c.I4 + c.I10)
                                 : (c.tf * S1 - S2) / (c.tf * c.I9 - c.I10);
    report.line_feed() << X << sep << Y;
    surface.line_feed() << x0 + X * (1 - x0) << sep << (level_drain ? Y : (1 - Y) * (1 - c.h1_h));
  }
  report << "\n1.0   1.0\n";
  surface << "\n1.0   0.0\n\n";
}

}  // namespace vantrel
