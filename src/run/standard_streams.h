// The standard streams: the descriptors at start, and a console that cannot be written.
#pragma once

#include "streams/streams.h"

namespace vantrel {

/// Opens the null device on each of standard input, output and error that is closed, so that
/// console text never lands in an output file. Does nothing on Windows, whose handles are not
/// reused that way.
void guard_standard_streams();

/// Writes "vantrel: standard output: REASON" (or standard error) on the other console stream
/// when one could not be written; true when one could not. Output that does not reach its
/// reader must not end a run as if it had.
bool report_console_failure(Streams& streams);

}  // namespace vantrel
