// A console window that the program has to itself (started from Explorer) closes when the
// program ends, before its last message can be read.
#pragma once

#include "streams/text_stream.h"

namespace vantrel {

/// On Windows, when no other process shares the console and both standard input and output
/// are that console, asks on `out` for a key and waits for it. Elsewhere does nothing.
void hold_own_console_window(TextStream& out);

}  // namespace vantrel
