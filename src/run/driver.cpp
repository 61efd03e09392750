#include "run/driver.h"

#include "files/output_files.h"
#include "input/reader.h"
#include "model/messages.h"
#include "pipeline/scheduler.h"
#include "run/options.h"
#include "streams/native_names.h"

#ifndef VANTREL_VERSION
#define VANTREL_VERSION "unknown"
#endif

namespace vantrel {
namespace {

int count_sets(Program& program) {
  Streams& streams = program.streams;
  if (!open_input(program.control.names, streams)) return 1;
  TextStream rejections;  // unopened: the count alone is written
  TraceNotWritten trace;  // tracing changes no count
  SetInputs inputs;
  long long count = 0;
  while (next_input_set(program.settings, inputs, streams.input_file, rejections, trace) ==
         ReadResult::set_ready) {
    ++count;
  }
  streams.out << count << "\n";
  streams.out.flush();
  return 0;
}

}  // namespace

int run_program(const std::vector<std::string>& args, Program& program, SetSolver& solver) {
  Streams& streams = program.streams;
  Options options;
  std::string option_error;
  if (!parse_options(args, options, option_error)) {
    streams.err << console_text(option_error) << "\n";
    return 2;
  }
  if (options.help) {
    streams.out << usage_text();
    streams.out.flush();
    return 0;
  }
  if (options.version) {
    streams.out << "vantrel " << VANTREL_VERSION << "\n";
    streams.out.flush();
    return 0;
  }
  FileNames& names = program.control.names;
  names = choose_file_names(options.names);
  if (options.count_sets) return count_sets(program);

  // A part of the run after the first writes only what the whole run writes after the set
  // before it.
  if (options.names.empty() && options.first_set == 1) {
    streams.out << messages::kNoInputName << messages::kDefaultInput << "\n";
    streams.out.flush();
  }
  if (!open_files(names, streams, options.first_set == 1)) return 1;

  return run_sets(program, options.jobs, {options.first_set, options.last_set}, solver);
}

int run_program(const std::vector<std::string>& args, Program& program) {
  SeepageSolver solver;
  return run_program(args, program, solver);
}

}  // namespace vantrel
