// The comparison case, the same cell without its intermediate drain, as the files show it: its
// discharge, then its free surface in the report and in the free-surface file, whose rows
// write_table_row writes (output/free_surface.h).
#pragma once

#include "streams/text_stream.h"

namespace vantrel {

/// The title, the discharge `Q` (qc/kh) and the table's title, header and first row to
/// `report`; the table's title, header and first row to `surface`.
void write_no_drain_head(double Q, TextStream& report, TextStream& surface);

/// The table's last row to both.
void write_no_drain_end(TextStream& report, TextStream& surface);

}  // namespace vantrel
