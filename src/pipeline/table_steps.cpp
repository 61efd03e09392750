#include "pipeline/table_steps.h"

#include <algorithm>
#include <vector>

#include "model/table_rows.h"
#include "output/free_surface.h"
#include "output/no_drain.h"
#include "solver/free_surface_points.h"
#include "solver/no_drain_discharge.h"
#include "solver/no_drain_surface.h"

namespace vantrel {
namespace {

constexpr int kTableBlock = 1024;  // rows computed before they are written

}  // namespace

bool free_surface_profiles(long long set_number, const Settings& settings, const SetInputs& inputs,
                           const SetResult& result, TextStream& report, TextStream& surface,
                           TextStream& err, ParallelFor& parallel) {
  FreeSurfacePoints points(settings, inputs, result);
  write_cde_head(set_number, report, surface);
  const int count_all = 2 * points.per_table();
  for (int first = 0; first < count_all; first += kTableBlock) {
    const int count = std::min(kTableBlock, count_all - first);
    points.integrate(first, count, parallel);
    for (int j = 0; j < count; ++j) {
      if (first + j == points.per_table()) write_ghi_head(points.drain(), report, surface);
      TableRow row;
      if (!points.take(j, err, row)) return false;
      write_table_row(row, report, surface);
    }
  }
  write_free_surface_end(report, surface);
  return true;
}

bool no_drain_comparison(const Settings& settings, const SetInputs& inputs, TextStream& report,
                         TextStream& surface, NumericError& error, ParallelFor& parallel) {
  NoDrainDischarge discharge;
  if (!no_drain_discharge(settings, inputs, error, discharge)) return false;
  write_no_drain_head(discharge.Q, report, surface);
  NoDrainSurface table(settings, inputs, discharge);
  if (!table.begin(error)) return false;
  std::vector<TableRow> rows;
  for (int first = 0; first < table.size(); first += kTableBlock) {
    const int count = std::min(kTableBlock, table.size() - first);
    const int computed = table.compute(first, count, parallel, error, rows);
    for (int j = 0; j < computed; ++j) {
      write_table_row(rows[static_cast<std::size_t>(j)], report, surface);
    }
    if (computed < count) return false;
  }
  write_no_drain_end(report, surface);
  return true;
}

}  // namespace vantrel
