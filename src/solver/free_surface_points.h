// The points of the free-surface tables CDE and GHI of a solved set. Each point is one
// Iterations call from its segment's first point; the points are integrated a block at a time,
// and each keeps its messages until it is taken in table order.
#pragma once

#include <optional>
#include <vector>

#include "model/parallel_for.h"
#include "model/state.h"
#include "model/table_rows.h"
#include "solver/iterations_batch.h"
#include "streams/text_stream.h"

namespace vantrel {

class FreeSurfacePoints {
 public:
  /// The points of the set `inputs` whose result is `result`; all three must outlive this.
  FreeSurfacePoints(const Settings& settings, const SetInputs& inputs, const SetResult& result);

  /// Interior points of each table; point k is CDE's for k < per_table(), else GHI's.
  int per_table() const { return per_table_; }
  /// The drain, which the free-surface file shows between the two tables.
  const SurfaceDrain& drain() const { return drain_; }

  /// Integrates points [first, first + count) on the threads of `parallel`, in place of the
  /// block before; those after a failed point may be left out.
  void integrate(int first, int count, ParallelFor& parallel);
  /// Point first + j of the block: writes its messages to `err` and its row to `row`; false when
  /// its integration failed. Take the points in order, up to the first failure.
  bool take(int j, TextStream& err, TableRow& row) const;

 private:
  /// Fraction along its segment of point k.
  double fraction(int k) const;
  /// Adds point k's interval, from its segment's first point, to `batch`.
  void add(IterationsBatch& batch, int k) const;
  /// Point k's row from its integrals S1 and S2.
  TableRow row(int k, double S1, double S2) const;

  const Settings& settings_;
  const SetInputs& in_;
  const SetResult& result_;
  const int per_table_;
  const double hb_;      // B/h halved
  const double length_;  // the length over h that GHI's fractions run along
  const bool flat_;      // h1/h exactly 0: yd/h1 is 0/0 and CDE lies flat at h
  SurfaceDrain drain_;
  int first_ = 0;
  std::optional<IterationsBatch> batch_;
  std::vector<TableRow> rows_;
};

}  // namespace vantrel
