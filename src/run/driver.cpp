#include "run/driver.h"

#include <thread>

#include "run/options.h"
#include "run/scheduler.h"
#include "run/set_steps.h"
#include "streams/native_names.h"

#ifndef VANTREL_VERSION
#define VANTREL_VERSION "unknown"
#endif

namespace vantrel {
namespace {

constexpr const char* kInputEnding = " for Input.\n";
constexpr const char* kReportEnding = " for Output.\n";
constexpr const char* kDataEnding = " for Data Output.\n";
constexpr const char* kSurfaceEnding = " for Free Surface Data Output.\n";
constexpr const char* kTraceEnding = " for Trace Output.\n";

void report_open_failure(TextStream& out, const std::string& name, const char* ending) {
  out << "Unable to Open File " << console_text(name) << ending;
}

/// Opens the input file; false, with the message written, when it cannot be opened or is UTF-16
/// text, whose every set the reader would reject.
bool open_input(Streams& streams, const std::string& input) {
  if (!streams.input_file.open(input)) {
    report_open_failure(streams.out, input, kInputEnding);
    return false;
  }
  if (streams.input_file.utf16()) {
    streams.err << "vantrel: " << console_text(input)
                << " is UTF-16 text; save it as UTF-8 or ASCII text\n";
    return false;
  }
  return true;
}

/// Opening an output that is the input, or another output of this run, would destroy it.
bool clashes(const std::string& name, const std::vector<const std::string*>& taken) {
  for (const std::string* other : taken) {
    if (same_file(name, *other)) return true;
  }
  return false;
}

int count_sets(Program& program) {
  Streams& streams = program.streams;
  if (!open_input(streams, program.control.names.input)) return 1;
  TextStream rejections;
  rejections.capture();
  TraceNotWritten trace;  // tracing changes no count
  long long count = 0;
  while (next_input_set(program.settings, program.record, streams.input_file, rejections, trace) ==
         ReadResult::set_ready) {
    ++count;
    rejections.capture();  // drops what was kept so far
  }
  streams.out << count << "\n";
  streams.out.flush();
  return 0;
}

}  // namespace

bool run_input_set(Program& program) {
  Streams& streams = program.streams;
  long long number = ++program.control.set_number;
  write_set_banner(number, streams.out);
  NumericError error;
  if (program.control.fault_set == number) error.fail_on_call = program.control.fault_call;
  StepsEnd end = run_set_steps(number, program.settings, program.record, streams, error,
                               [&streams] { return !report_write_failure(streams); });
  return end == StepsEnd::done;
}

bool open_trace_file(TextStream& trace_file, TextStream& out, RunControl& control,
                     bool write_header) {
  const FileNames& names = control.names;
  if (clashes(names.trace, {&names.input, &names.report, &names.data, &names.surface}) ||
      !trace_file.open(names.trace)) {
    report_open_failure(out, names.trace, kTraceEnding);
    return false;
  }
  if (write_header) {
    trace_file << "\ni   tc   tf  tg  ti  qc_kh   qci_kh  hf_h  qd_kh  I3   I4   I9  I10\n";
  }
  trace_file.set_precision(20);
  control.trace_opened = true;
  return true;
}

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
  FileNames& names = program.control.names;
  names = choose_file_names(options.names);
  if (options.count_sets) return count_sets(program);

  // A chunk after the first writes only what the whole run writes after the set before it.
  if (options.names.empty() && options.first_set == 1) {
    streams.out << "\nInput filename not specified... taking default name of "
                << "Vantrel.in"
                << "\n";
    streams.out.flush();
  }
  if (!open_input(streams, names.input)) return 1;
  // Every name is checked before any output is created, so a refused name leaves no file.
  if (clashes(names.report, {&names.input})) {
    report_open_failure(streams.out, names.report, kReportEnding);
    return 1;
  }
  if (clashes(names.data, {&names.input, &names.report})) {
    report_open_failure(streams.out, names.data, kDataEnding);
    return 1;
  }
  if (clashes(names.surface, {&names.input, &names.report, &names.data})) {
    report_open_failure(streams.out, names.surface, kSurfaceEnding);
    return 1;
  }
  if (!streams.report_file.open(names.report)) {
    report_open_failure(streams.out, names.report, kReportEnding);
    return 1;
  }
  if (!streams.data_file.open(names.data)) {
    report_open_failure(streams.out, names.data, kDataEnding);
    return 1;
  }
  if (options.first_set == 1) {
    streams.data_file << "Set_No.   L_h  B_h   L1_h   b_h   h1_h   qc_kh   qci_kh   hf_h   qd_kh\n";
  }
  if (!streams.surface_file.open(names.surface)) {
    report_open_failure(streams.out, names.surface, kSurfaceEnding);
    return 1;
  }

  int jobs = options.jobs;
  if (jobs == 0) jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (jobs > 1 || options.chunk) {
    PipelineRange range{options.first_set, options.last_set, options.chunk};
    return run_pipeline(program, jobs, range);
  }

  return run_in_order(program);
}

int run_in_order(Program& program) {
  Streams& streams = program.streams;
  TraceOpener trace(program);
  for (;;) {
    ReadResult result =
        next_input_set(program.settings, program.record, streams.input_file, streams.out, trace);
    if (result == ReadResult::trace_open_failed) return 1;
    if (result == ReadResult::input_ended) break;
    if (!run_input_set(program)) return 1;
  }
  return finish_run(streams, true);
}

int finish_run(Streams& streams, bool closing_message) {
  if (closing_message) {
    streams.out << "\nNo More Input Sets.\n\a\a";
    streams.out.flush();
  }
  streams.report_file.close();
  streams.data_file.close();
  streams.input_file.close();
  streams.trace_file.close();
  streams.surface_file.close();
  return report_write_failure(streams) ? 1 : 0;
}

}  // namespace vantrel
