// A row of the free-surface and comparison tables, written to the report and the free-surface
// file alike.
#pragma once

#include "model/table_rows.h"
#include "streams/text_stream.h"

namespace vantrel {

/// Writes `row` on a line of its own to `report` (X, Y) and to `surface` (x/L, 1 - y/h).
void write_table_row(const TableRow& row, TextStream& report, TextStream& surface);

}  // namespace vantrel
