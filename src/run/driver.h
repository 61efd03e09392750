// The program driver: names and opens the files, then solves and reports every input set.
#pragma once

#include <string>
#include <vector>

#include "run/file_names.h"
#include "run/state.h"
#include "run/streams.h"

namespace vantrel {

/// Run-wide values of run control that are not settings.
struct RunControl {
  FileNames names;
  bool trace_opened = false;
  long long set_number = 0;  // accepted sets so far
};

/// Everything one run works on, created once and handed to the routines that use it.
struct Program {
  Settings settings;
  CaseRecord record;
  Streams streams;
  RunControl control;
};

/// Runs the program on the arguments after the program name; returns the exit status.
int run_program(const std::vector<std::string>& args, Program& program);

/// Counts, solves and reports the set that the reader has just accepted. False when an output
/// file could not be written (the message is then on standard output).
bool run_input_set(Program& program);

/// Opens the trace file and writes its header; on failure prints the message and returns false.
bool open_trace_file(Streams& streams, RunControl& control);

}  // namespace vantrel
