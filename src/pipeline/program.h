// Everything one run works on, created once by main and handed to the routines that use it.
#pragma once

#include "files/file_names.h"
#include "model/state.h"
#include "streams/streams.h"

namespace vantrel {

/// How a run ended, as its record tells it.
enum class RunEnd {
  running,        // not yet
  complete,       // the input or the range read and written to its end
  write_failure,  // an output or the console could not be written
  read_error,     // the input could not be read to its end
  numeric_error,  // the fatal numeric error of the comparison case
  open_failure,   // the trace file could not be opened
  unsolved,       // a set or the reader stopped for lack of memory
};

/// The sets a run (or a part of one) writes: accepted and rejected as read, solved and failed
/// as written, a failure in a set's tables included.
struct SetCounts {
  long long accepted = 0, rejected = 0, solved = 0, failed = 0;
};

/// Run-wide values of run control that are not settings.
struct RunControl {
  FileNames names;
  bool trace_opened = false;
  long long set_number = 0;  // accepted sets so far
  bool tables = false;       // --tables: the results and free-surface tables and the record
  SetCounts counts;
  RunEnd ended = RunEnd::running;
  bool end_of_input = false;  // the run wrote what follows the input's last set
  long long solves = -1;      // --find: the forward solves of every set's search; else -1
};

struct Program {
  Settings settings;
  Streams streams;
  RunControl control;
};

}  // namespace vantrel
