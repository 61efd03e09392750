// The free-surface tables CDE and GHI of a solved set as the files show them: each segment in
// its own coordinates in the report, x/L against 1 - y/h in the free-surface file. The rows
// between are written by write_table_row (output/table_rows.h).
#pragma once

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

}  // namespace vantrel
