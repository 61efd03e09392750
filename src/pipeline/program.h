// Everything one run works on, created once by main and handed to the routines that use it.
#pragma once

#include "files/file_names.h"
#include "model/state.h"
#include "streams/streams.h"

namespace vantrel {

/// Run-wide values of run control that are not settings.
struct RunControl {
  FileNames names;
  bool trace_opened = false;
  long long set_number = 0;  // accepted sets so far
};

struct Program {
  Settings settings;
  Streams streams;
  RunControl control;
};

}  // namespace vantrel
