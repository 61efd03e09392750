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

/// The text of rows [0, count) of a block, `row_of(j, row)` giving row j (false: none, its text
/// left empty). Formatting is most of what a long table costs beside its points, so a long
/// block's rows are made on the threads of `parallel`; a short one's are not worth waking them.
template <typename RowOf>
void make_row_texts(int count, const RowOf& row_of, const TextStream& report,
                    const TextStream& surface, ParallelFor& parallel,
                    std::vector<TableRowText>& texts) {
  constexpr int kRowsWorthSharing = 256;
  InOrder here;
  texts.assign(static_cast<std::size_t>(count), TableRowText());
  (count >= kRowsWorthSharing ? parallel : here).run(count, [&](int j) {
    TableRow row;
    if (row_of(j, row)) {
      texts[static_cast<std::size_t>(j)] =
          table_row_text(row, report.precision(), surface.precision());
    }
    return true;
  });
}

}  // namespace

bool free_surface_profiles(long long set_number, const Settings& settings, const SetInputs& inputs,
                           const SetResult& result, TextStream& report, TextStream& surface,
                           TextStream& err, ParallelFor& parallel) {
  FreeSurfacePoints points(settings, inputs, result);
  write_cde_head(set_number, report, surface);
  const int count_all = 2 * points.per_table();
  std::vector<TableRowText> texts;
  for (int first = 0; first < count_all; first += kTableBlock) {
    const int count = std::min(kTableBlock, count_all - first);
    points.integrate(first, count, parallel);
    make_row_texts(
        count,
        [&points](int j, TableRow& row) {
          TextStream messages;  // taken again below, in table order
          messages.capture();
          return points.take(j, messages, row);
        },
        report, surface, parallel, texts);
    for (int j = 0; j < count; ++j) {
      if (first + j == points.per_table()) write_ghi_head(points.drain(), report, surface);
      TableRow row;
      if (!points.take(j, err, row)) return false;
      write_row_text(texts[static_cast<std::size_t>(j)], report, surface);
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
  std::vector<TableRowText> texts;
  for (int first = 0; first < table.size(); first += kTableBlock) {
    const int count = std::min(kTableBlock, table.size() - first);
    const int computed = table.compute(first, count, parallel, error, rows);
    make_row_texts(
        computed,
        [&rows](int j, TableRow& row) {
          row = rows[static_cast<std::size_t>(j)];
          return true;
        },
        report, surface, parallel, texts);
    for (int j = 0; j < computed; ++j) {
      write_row_text(texts[static_cast<std::size_t>(j)], report, surface);
    }
    if (computed < count) return false;
  }
  write_no_drain_end(report, surface);
  return true;
}

}  // namespace vantrel
