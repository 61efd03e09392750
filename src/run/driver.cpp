#include "run/driver.h"

#include <algorithm>
#include <thread>

#include "files/output_files.h"
#include "input/reader.h"
#include "model/messages.h"
#include "pipeline/scheduler.h"
#include "run/describe.h"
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

int run_program(const std::vector<std::string>& args, Program& program) {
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
  if (options.describe) {
    streams.out << description_json(VANTREL_VERSION);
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

  int jobs = options.jobs;
  if (jobs == 0) jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const SetRange range{options.first_set, options.last_set};
  return jobs > 1 ? run_pipeline(program, jobs, range) : run_in_order(program, range);
}

}  // namespace vantrel
