/*
 * Writes a table row to both files, each pair of numbers at its own stream's precision.
 */
#include "output/table_rows.h"

#include "streams/number_format.h"

namespace vantrel {

void write_table_row(const TableRow& row, TextStream& report, TextStream& surface) {
  report.line_feed() << pair_text(row.X, row.Y, report.precision());
  surface.line_feed() << pair_text(row.surface_x, row.surface_y, surface.precision());
}

}  // namespace vantrel
