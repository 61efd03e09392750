// Outputs named as the console's own file (/dev/stdout, or the file standard output or
// standard error is redirected to). Opened again, such a file would be truncated under the
// console's text and written at an offset of its own, or interleaved with the console by
// whichever stream flushed first; written through the console stream, its text comes in write
// order, the same at every job count.
#pragma once

#include <cstdio>
#include <string>

#include "streams/text_stream.h"

namespace vantrel {

/// The console stream of `out`, else of `err`, that writes to the file `name` designates;
/// nullptr when neither does or neither is a console stream.
std::FILE* console_file(const std::string& name, const TextStream& out, const TextStream& err);

}  // namespace vantrel
