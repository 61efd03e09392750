/*
 * Places the points of two surface tables by integrating from each segment's first point and
 * scaling by the set's own integrals. integrate() queues one interval per point, runs them as a
 * batch and turns each finished call into a row on the thread that computed it. take() then hands
 * out messages and rows in table order, so it needs integrate() first.
 */
#include "solver/free_surface_points.h"

#include <limits>

namespace vantrel {

FreeSurfacePoints::FreeSurfacePoints(const Settings& settings, const SetInputs& inputs,
                                     const SetResult& result)
    : settings_(settings),
      in_(inputs),
      result_(result),
      per_table_(settings.surface_points - 1),
      hb_(0.5 * inputs.B_h),
      length_(inputs.L_h - inputs.b_h - inputs.L1_h),
      flat_(inputs.h1_h == 0.0) {
  drain_.start_x = inputs.L1_L;
  drain_.end_x = inputs.b_h / inputs.L_h + inputs.L1_L;
  drain_.y = 1 - inputs.h1_h;
  // h1/h exactly 1 puts the drain level with the water table and changes the GHI formula.
  drain_.level = inputs.h1_h == 1.0;
}

double FreeSurfacePoints::fraction(int k) const {
  // The index starts again at 1 for the second table: with 5 surface points per_table_ is 4, so k
  // = 3 gives 4 and k = 4 gives 1.
  return surface_fraction(settings_, (k < per_table_ ? k : k - per_table_) + 1);
}

void FreeSurfacePoints::add(IterationsBatch& batch, int k) const {
  const SetInputs& in = in_;
  const SetResult& c = result_;
  const double X = fraction(k);
  if (k < per_table_) {
    const double u = (hb_ + X * in.L1_h + c.qc_kh) / (hb_ + c.qc_kh + in.L1_h);
    batch.add(c.tc, u * u);
  } else {
    const double v = (hb_ + X * length_ + c.qd_kh + in.b_h + in.L1_h) / (hb_ + c.qc_kh + in.L1_h);
    batch.add(c.tg, v * v);
  }
}

TableRow FreeSurfacePoints::row(int k, double S1, double S2) const {
  const SetInputs& in = in_;
  const SetResult& c = result_;
  const double X = fraction(k);
  if (k < per_table_) {
    const double Y =
        flat_ ? std::numeric_limits<double>::quiet_NaN() : (c.tf * S1 - S2) / (c.tf * c.I3 - c.I4);
    // When flat_, Y is NaN and NaN * 0 is still NaN, so the height 1 is given directly.
    return {X, Y, X * in.L1_L, flat_ ? 1.0 : 1 - Y * in.h1_h};
  }
  const double x0 = drain_.end_x;
  const double Y = drain_.level ? (c.tf * S1 - S2) / ((c.I3 - c.I9) * c.tf - c.I4 + c.I10)
                                : (c.tf * S1 - S2) / (c.tf * c.I9 - c.I10);
  return {X, Y, x0 + X * (1 - x0), drain_.level ? Y : (1 - Y) * (1 - in.h1_h)};
}

void FreeSurfacePoints::integrate(int first, int count, ParallelFor& parallel) {
  first_ = first;
  batch_.emplace(settings_, roots_of(result_));
  for (int k = first; k < first + count; ++k) add(*batch_, k);
  rows_.assign(static_cast<std::size_t>(count), TableRow());
  // Call j writes only rows_[j], and rows_ has its full size before the run, so the threads need
  // no lock.
  batch_->run(parallel, [this](std::size_t j) {
    if (batch_->end(j) == IterationsEnd::done) {
      rows_[j] = row(first_ + static_cast<int>(j), batch_->S1(j), batch_->S2(j));
    }
  });
}

bool FreeSurfacePoints::take(int j, TextStream& err, TableRow& row) const {
  const std::size_t i = static_cast<std::size_t>(j);
  double S1 = 0, S2 = 0;
  if (batch_->take(i, S1, S2, err) != IterationsEnd::done) return false;
  row = rows_[i];
  return true;
}

}  // namespace vantrel
