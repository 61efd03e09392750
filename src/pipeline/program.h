// Everything one run works on, created once by main and handed to the routines that use it.
#pragma once

#include "files/file_names.h"
#include "model/state.h"
#include "streams/streams.h"

namespace vantrel {

/// Test seams: the n-th rf call of set `set` meets the fatal numeric error (0: none); solving
/// set `throw_in_set` throws, as a failed allocation would.
struct Fault {
  long long set = 0, call = 0;
  long long throw_in_set = 0;
};

/// Run-wide values of run control that are not settings.
struct RunControl {
  FileNames names;
  bool trace_opened = false;
  long long set_number = 0;  // accepted sets so far
  Fault fault;
};

struct Program {
  Settings settings;
  Streams streams;
  RunControl control;
};

}  // namespace vantrel
