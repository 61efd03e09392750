#include "run/driver.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "files/output_files.h"
#include "input/reader.h"
#include "model/messages.h"
#include "pipeline/scheduler.h"
#include "pipeline/set_range.h"
#include "run/check.h"
#include "run/describe.h"
#include "run/errors.h"
#include "run/find.h"
#include "run/join.h"
#include "run/options.h"
#include "run/run_record.h"
#include "streams/native_names.h"

#ifndef VANTREL_VERSION
#define VANTREL_VERSION "unknown"
#endif

namespace vantrel {
namespace {

/// Reads the input through the reader as a run reads it, writing nothing: `on_set` is given
/// the number and settings of each accepted set and returns false to stop.
template <typename OnSet>
void read_through(InputFile& in, TraceSwitch& trace, OnSet on_set) {
  Settings settings;
  SetInputs inputs;
  TextStream rejections;  // unopened: nothing is written
  NoReaderEvents events;
  for (long long number = 1;
       next_input_set(settings, inputs, in, rejections, trace, events) == ReadResult::set_ready;
       ++number) {
    if (!on_set(number, settings)) return;
  }
}

int count_sets(Program& program) {
  Streams& streams = program.streams;
  if (!open_input(program.control.names, streams)) return 1;
  TraceNotWritten trace;  // tracing changes no count
  long long count = 0;
  read_through(streams.input_file, trace, [&count](long long number, const Settings&) {
    count = number;
    return true;
  });
  if (!tell_input_end(streams.input_file, streams.err, false)) return 1;
  streams.out << count << "\n";
  streams.out.flush();
  return 0;
}

/// The reader's requests to open the trace file as a run of a range meets them (see the
/// scheduler): the file is written from a request at the range's text or after it, or from
/// the first set in range that traces after a request before it.
class TraceFinder final : public TraceSwitch {
 public:
  TraceFinder(const SetRange& range, const long long& accepted)
      : range_(range), accepted_(accepted) {}
  bool trace_opened() const override { return requested_; }
  bool open_trace_file() override {
    requested_ = true;
    written = range_.reaches(accepted_);
    return true;
  }
  bool written = false;

 private:
  const SetRange& range_;
  const long long& accepted_;
  bool requested_ = false;
};

/// What the trace file is to a run of `range`, found by reading the input ahead. An input that
/// cannot be read twice (a pipe, a FIFO) is not: its trace is checked when it is opened.
TraceCheck trace_check(const std::string& input, const SetRange& range) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(std::filesystem::status(native_path(input), error))) {
    return TraceCheck::none;
  }
  InputFile in;
  if (!in.open(input)) return TraceCheck::none;
  long long accepted = 0;
  TraceFinder trace(range, accepted);
  read_through(in, trace, [&](long long number, const Settings& settings) {
    accepted = number;
    const bool in_range = number >= range.first && (range.last == 0 || number <= range.last);
    if (in_range && trace.trace_opened() && settings.trace != 0) trace.written = true;
    return !trace.trace_opened() || !(trace.written || range.ends_at(number));
  });
  // A part of a run that writes no trace byte still refuses a trace name that would end the
  // whole run before its first set, so that the parts' files join to the whole run's.
  if (!trace.trace_opened()) return TraceCheck::none;
  return trace.written ? TraceCheck::hold : TraceCheck::check_only;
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
  if (options.describe) {
    streams.out << description_json(VANTREL_VERSION);
    streams.out.flush();
    return 0;
  }
  if (options.join) return join_parts(options.names, program.streams, args, VANTREL_VERSION);
  if (options.find) return find_roots(program, options, args, VANTREL_VERSION);
  FileNames& names = program.control.names;
  names = choose_file_names(options.names);
  if (options.count_sets) return count_sets(program);
  if (options.check) return check_input(program);
  if (options.tables) {
    // The tables are named after the report: a device's name gives none (it would put them
    // beside the device, as /dev/null.csv).
    if (is_device(names.report)) {
      streams.err << "vantrel: --tables names its tables after the report, and "
                  << console_text(names.report) << " is a device: give the report a file name\n";
      return 2;
    }
    name_tables(names);
    program.control.tables = true;
  }
  if (options.error_estimate) {
    // The estimate reads the input again after the run: a pipe cannot be.
    std::error_code error;
    const std::filesystem::file_status input =
        std::filesystem::status(native_path(names.input), error);
    if (std::filesystem::exists(input) && !std::filesystem::is_regular_file(input)) {
      streams.err << "vantrel: --error-estimate reads the input twice: "
                  << console_text(names.input) << " is not a regular file\n";
      return 2;
    }
    names.errors_table = derived_name(names.report, "errors.csv");
  }

  // A part of the run after the first writes only what the whole run writes after the set
  // before it.
  if (options.names.empty() && options.first_set == 1) {
    streams.out << messages::kNoInputName << messages::kDefaultInput << "\n";
    streams.out.flush();
  }
  const SetRange range{options.first_set, options.last_set};
  if (!open_input(names, streams) ||
      !open_outputs(names, streams, options.first_set == 1, trace_check(names.input, range))) {
    return 1;
  }

  int status = run_sets(program, options.jobs, range, solver);
  if (!options.tables) return status;
  if (options.error_estimate && status == 0) status = write_errors_table(program, options.jobs);
  // The record says what the console took too: a run whose console failed is not complete.
  streams.out.flush();
  if (status == 0 && report_console_failure(streams)) {
    status = 1;
    program.control.ended = RunEnd::write_failure;
  }
  if (!write_run_record(program, args, range, status, VANTREL_VERSION)) status = 1;
  return status;
}

int run_program(const std::vector<std::string>& args, Program& program) {
  SeepageSolver solver;
  return run_program(args, program, solver);
}

}  // namespace vantrel
