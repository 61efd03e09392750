// The standard descriptors at start: a closed one would be taken by the first file opened.
#pragma once

namespace vantrel {

/// Opens the null device on each of standard input, output and error that is closed, so that
/// console text never lands in an output file. Does nothing on Windows, whose handles are not
/// reused that way.
void guard_standard_streams();

}  // namespace vantrel
