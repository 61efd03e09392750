// The free-surface tables as the files show them: the segments CDE and GHI of a solved set,
// each in its own coordinates in the report and as x/L against 1 - y/h in the free-surface
// file, and the rows of the comparison case's table (output/no_drain.h), written alike.
#pragma once

#include <string>

#include "model/table_rows.h"
#include "streams/text_stream.h"

namespace vantrel {

/// CDE's title, header and first row to `report`; set `set_number`'s title, header and first
/// row to `surface`.
void write_cde_head(long long set_number, TextStream& report, TextStream& surface);

/// CDE's last row and GHI's title, header and first row to `report`; the two ends of `drain` to
/// `surface`.
void write_ghi_head(const SurfaceDrain& drain, TextStream& report, TextStream& surface);

/// GHI's last row to both.
void write_free_surface_end(TextStream& report, TextStream& surface);

/// Writes `row` of any of the tables on a line of its own to `report` (X, Y) and to `surface`
/// (x/L, 1 - y/h).
void write_table_row(const TableRow& row, TextStream& report, TextStream& surface);

/// A row's text in each file, made ahead (on any thread) for write_row_text.
struct TableRowText {
  std::string report, surface;
  std::string table;  // the row of the free-surface table, when one is written
};
/// The text write_table_row writes of `row` to streams of these precisions.
TableRowText table_row_text(const TableRow& row, int report_precision, int surface_precision);
/// Writes a row made by table_row_text as write_table_row writes the row.
void write_row_text(const TableRowText& text, TextStream& report, TextStream& surface);

}  // namespace vantrel
