// The program driver: reads the options, names and opens the files, then solves and reports
// every input set, in order or on several threads.
#pragma once

#include <string>
#include <vector>

#include "model/state.h"
#include "run/file_names.h"
#include "run/reader.h"
#include "streams/streams.h"

namespace vantrel {

/// Run-wide values of run control that are not settings.
struct RunControl {
  FileNames names;
  bool trace_opened = false;
  long long set_number = 0;  // accepted sets so far
  // Test seam: the n-th rf call of set fault_set meets the fatal numeric error (0: none).
  long long fault_set = 0;
  long long fault_call = 0;
  long long throw_in_set = 0;  // test seam: solving this set throws, as a failed allocation would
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

/// Reads and solves every set in order on the calling thread, flushing each line as it is
/// written; the files are open. Returns the exit status.
int run_in_order(Program& program);

/// Counts, solves and reports the set that the reader has just accepted, in order on the
/// calling thread. False when the run must end with status 1: an output file could not be
/// written, or the fatal numeric error (the message is then on the console).
bool run_input_set(Program& program);

/// Writes the closing message when asked, closes the files in the driver's order and checks that
/// everything was written; returns the exit status.
int finish_run(Streams& streams, bool closing_message);

/// Opens the trace file `control.names.trace` and writes its header (unless a chunk of the run
/// opens it after the header's place); on failure writes the message to `out`, returns false.
bool open_trace_file(TextStream& trace_file, TextStream& out, RunControl& control,
                     bool write_header = true);

/// The reader's trace switch of a run that writes as it reads.
class TraceOpener : public TraceSwitch {
 public:
  explicit TraceOpener(Program& program) : program_(program) {}
  bool trace_opened() const override { return program_.control.trace_opened; }
  bool open_trace_file() override {
    return vantrel::open_trace_file(program_.streams.trace_file, program_.streams.out,
                                    program_.control);
  }

 private:
  Program& program_;
};

}  // namespace vantrel
