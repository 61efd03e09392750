// The fatal numeric error: what the run writes when an elliptic integral met arguments outside
// its domain, before it ends with status 1.
#pragma once

#include "elliptic/carlson_rf.h"
#include "streams/text_stream.h"

namespace vantrel {

/// Writes the run-time error text of `error` to `err`. The run then ends with status 1, after
/// the files are flushed and closed.
void fatal_numeric_error(const NumericError& error, TextStream& err);

}  // namespace vantrel
