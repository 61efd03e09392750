/*
 * Each table is made a block of rows at a time: the block's points are computed, their texts are
 * made, perhaps on several threads, and the calling thread then writes them in table order. Since
 * only the calling thread writes to the output streams, the order of the rows does not depend on
 * which thread finishes first. A failure ends a table after the rows before it are written and
 * without its closing lines.
 */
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
                    const TextStream& surface, const SurfaceTable* table, const char* table_name,
                    ParallelFor& parallel, std::vector<TableRowText>& texts) {
  constexpr int kRowsWorthSharing = 256;
  InOrder here;
  // Every slot exists and is empty before the threads start, so each body fills its own element
  // without a lock, and a row that gives none cannot show a text of the block before.
  texts.assign(static_cast<std::size_t>(count), TableRowText());
  (count >= kRowsWorthSharing ? parallel : here).run(count, [&](int j) {
    TableRow row;
    if (row_of(j, row)) {
      TableRowText& text = texts[static_cast<std::size_t>(j)];
      text = table_row_text(row, report.precision(), surface.precision());
      if (table != nullptr) {
        text.table = surface_row_text(*table, table_name, row.surface_x, row.surface_y);
      }
    }
    // True even for a row that gave none: false would tell the loop that later indices are not
    // needed, and their texts could be missing.
    return true;
  });
}

/// Writes a row made by make_row_texts to the files, and to the table when there is one.
void write_texts(const TableRowText& text, TextStream& report, TextStream& surface,
                 const SurfaceTable* table) {
  write_row_text(text, report, surface);
  if (table != nullptr) table->stream << text.table;
}

void write_table_point(const SurfaceTable* table, const char* name, double x, double y) {
  if (table != nullptr) write_surface_row(*table, name, x, y);
}

}  // namespace

bool free_surface_profiles(long long set_number, const Settings& settings, const SetInputs& inputs,
                           const SetResult& result, TextStream& report, TextStream& surface,
                           TextStream& err, ParallelFor& parallel, const SurfaceTable* table) {
  FreeSurfacePoints points(settings, inputs, result);
  write_cde_head(set_number, report, surface);
  write_table_point(table, kProfileTable, 0, 1);
  const int count_all = 2 * points.per_table();
  std::vector<TableRowText> texts;
  for (int first = 0; first < count_all; first += kTableBlock) {
    // With 2500 rows in all the blocks hold 1024, 1024 and 452.
    const int count = std::min(kTableBlock, count_all - first);
    points.integrate(first, count, parallel);
    make_row_texts(
        count,
        [&points](int j, TableRow& row) {
          TextStream messages;  // taken again below, in table order
          messages.capture();
          return points.take(j, messages, row);
        },
        report, surface, table, kProfileTable, parallel, texts);
    for (int j = 0; j < count; ++j) {
      // The second segment may begin inside a block: with 1250 points per segment its head comes
      // at j = 226 of the block that starts at 1024.
      if (first + j == points.per_table()) {
        const SurfaceDrain& drain = points.drain();
        write_ghi_head(drain, report, surface);
        write_table_point(table, kProfileTable, drain.start_x, drain.y);
        write_table_point(table, kProfileTable, drain.end_x, drain.y);
      }
      TableRow row;
      // This second take runs on one thread, so the messages reach `err` in table order. At the
      // first point that fails, the rows before it are written already and the texts made from
      // there on are dropped.
      if (!points.take(j, err, row)) return false;
      write_texts(texts[static_cast<std::size_t>(j)], report, surface, table);
    }
  }
  write_free_surface_end(report, surface);
  write_table_point(table, kProfileTable, 1, 0);
  return true;
}

bool no_drain_comparison(const Settings& settings, const SetInputs& inputs, TextStream& report,
                         TextStream& surface, NumericError& error, ParallelFor& parallel,
                         const SurfaceTable* table) {
  NoDrainDischarge discharge;
  // A failure here leaves nothing of the comparison written, while one in begin() below comes
  // after the head and the first table point.
  if (!no_drain_discharge(settings, inputs, error, discharge)) return false;
  write_no_drain_head(discharge.Q, report, surface);
  write_table_point(table, kNoDrainTable, 0, 1);
  NoDrainSurface points(settings, inputs, discharge);
  if (!points.begin(error)) return false;
  std::vector<TableRow> rows;
  std::vector<TableRowText> texts;
  for (int first = 0; first < points.size(); first += kTableBlock) {
    const int count = std::min(kTableBlock, points.size() - first);
    // Fewer than `count` means an error cut the block short: with 300 of 1024, rows 0 to 299 are
    // still formatted and written before the function returns false.
    const int computed = points.compute(first, count, parallel, error, rows);
    make_row_texts(
        computed,
        [&rows](int j, TableRow& row) {
          row = rows[static_cast<std::size_t>(j)];
          return true;
        },
        report, surface, table, kNoDrainTable, parallel, texts);
    for (int j = 0; j < computed; ++j) {
      write_texts(texts[static_cast<std::size_t>(j)], report, surface, table);
    }
    if (computed < count) return false;
  }
  write_no_drain_end(report, surface);
  write_table_point(table, kNoDrainTable, 1, 0);
  return true;
}

}  // namespace vantrel
