// Whole inputs run in order and on four threads: every byte of every output must agree. The
// numeric settings are held small (inputs that ask for more are skipped) so each run is quick.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz_checks.h"
#include "input/reader.h"
#include "pipeline/capture_log.h"
#include "pipeline/program.h"
#include "pipeline/scheduler.h"

using namespace vantrel;

namespace {

/// True when every setting that any set of `input` runs with is small.
bool cheap(const std::string& input) {
  // A dry read with the reader alone, on its own settings and streams, so the later runs start
  // untouched.
  TraceNotWritten trace;
  Settings s;
  SetInputs record;
  InputFile in;
  in.open_text(input);
  TextStream out;
  // Captured so that what the reader prints here stays off the fuzzer's own console.
  out.capture();
  NoReaderEvents events;
  while (next_input_set(s, record, in, out, trace, events) == ReadResult::set_ready) {
    // Tested after each set because a later set may change the settings. One set over a limit
    // skips the whole input: 41 points pass, 42 do not.
    if (s.points > 41 || s.surface_points > 6 || s.max_main_iterations > 20) return false;
  }
  return true;
}

struct Run {
  int status = 0;
  std::string console, report, data, surface, trace;
};

// Runs the input from a new Program and gathers all it wrote. The trace goes through a real file,
// removed first so that a leftover cannot be taken for this run's, and again at the end.
Run run(const std::string& input, int jobs, const std::string& trace_name) {
  std::remove(trace_name.c_str());
  // Declared outside the block below, since the streams of Program hold pointers to its sinks and
  // must go first.
  CaptureLog console;
  Run result;
  {
    // The block ends the life of Program, and of its streams, before the trace file is read back.
    Program program;
    Streams& streams = program.streams;
    streams.out.capture_into(&console.sink(0));
    streams.err.capture_into(&console.sink(1));
    streams.report_file.capture();
    streams.data_file.capture();
    streams.surface_file.capture();
    program.control.names.trace = trace_name;
    streams.input_file.open_text(input);
    SeepageSolver solver;
    result.status = run_sets(program, jobs, {}, solver);
    result.report = streams.report_file.text();
    result.data = streams.data_file.text();
    result.surface = streams.surface_file.text();
  }
  console.text().for_each([&](int stream, std::string_view text) {
    // The stream number goes in front of each piece, so text that moved from standard output (0)
    // to standard error (1) shows as a difference even when the words agree.
    result.console += std::to_string(stream) + ":";
    result.console += text;
  });
  // If the run made no trace file the open fails, nothing is copied and the trace stays empty.
  std::ifstream trace(trace_name, std::ios::binary);
  std::stringstream text;
  text << trace.rdbuf();
  result.trace = text.str();
  std::remove(trace_name.c_str());
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  if (!cheap(input)) return 0;
  // The process id keeps fuzzers working in the same directory off each other's trace files; the
  // suffixes keep the two runs apart.
  const std::string stem = "jobs_fuzz_" + std::to_string(getpid());
  const Run one = run(input, 1, stem + "_1.trc");
  const Run four = run(input, 4, stem + "_4.trc");
  require(one.status == four.status, "same status");
  require(one.console == four.console, "same console, interleaving included");
  require(one.report == four.report, "same report");
  require(one.data == four.data, "same data lines");
  require(one.surface == four.surface, "same free-surface tables");
  require(one.trace == four.trace, "same trace");
  return 0;
}
