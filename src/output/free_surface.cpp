/*
 * Writes the headings, rows and end rows of a solved set's free-surface tables to the report and
 * the free-surface file. Output is in order when CDE's head, its rows, GHI's head, its rows and
 * the end follow one another. A row leaves its line open, so what follows begins with a line feed.
 */
#include "output/free_surface.h"

#include <string_view>

#include "streams/number_format.h"

namespace vantrel {

void write_cde_head(long long set_number, TextStream& report, TextStream& surface) {
  report << "\nFree Surface CDE...\n   xd/L1     yd/h1\n0.0   0.0";
  surface << "\n\nSet No. " << set_number << "\nx/L     (1-y/h)\n0.0   1.0";
}

void write_ghi_head(const SurfaceDrain& drain, TextStream& report, TextStream& surface) {
  const std::string_view sep = column_separator;
  // With h1/h exactly 1, h-h1 is zero and cannot divide, so the heading names h.
  report << "\n1.0   1.0\n\nFree Surface GHI...\n   xh/L2   yh/" << (drain.level ? "h" : "(h-h1)")
         << "\n0.0   0.0";
  surface.line_feed() << drain.start_x << sep << drain.y;
  surface.line_feed() << drain.end_x << sep << drain.y;
}

void write_free_surface_end(TextStream& report, TextStream& surface) {
  report << "\n1.0   1.0\n";
  surface << "\n1.0   0.0\n\n";
}

void write_table_row(const TableRow& row, TextStream& report, TextStream& surface) {
  write_row_text(table_row_text(row, report.precision(), surface.precision()), report, surface);
}

TableRowText table_row_text(const TableRow& row, int report_precision, int surface_precision) {
  return {pair_text(row.X, row.Y, report_precision),
          pair_text(row.surface_x, row.surface_y, surface_precision),
          {}};
}

void write_row_text(const TableRowText& text, TextStream& report, TextStream& surface) {
  report.line_feed() << text.report;
  surface.line_feed() << text.surface;
}

}  // namespace vantrel
