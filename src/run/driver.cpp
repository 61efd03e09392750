#include "run/driver.h"

#include "output/free_surface.h"
#include "output/no_drain.h"
#include "output/set_report.h"
#include "run/reader.h"
#include "solver/solve_set.h"

namespace vantrel {
namespace {

constexpr const char* kInputEnding = " for Input.\n";
constexpr const char* kReportEnding = " for Output.\n";
constexpr const char* kDataEnding = " for Data Output.\n";
constexpr const char* kSurfaceEnding = " for Free Surface Data Output.\n";
constexpr const char* kTraceEnding = " for Trace Output.\n";

void report_open_failure(Streams& streams, const std::string& name, const char* ending) {
  streams.out << "Unable to Open File " << name << ending;
}

/// Opening an output that is the input, or another output of this run, would destroy it.
bool clashes(const std::string& name, const std::vector<const std::string*>& taken) {
  for (const std::string* other : taken) {
    if (same_file(name, *other)) return true;
  }
  return false;
}

/// Reports the first output file that could not be written; true when there was one. A full
/// disk must not end a run as if every result had been saved.
bool report_write_failure(Streams& streams) {
  const struct {
    const TextStream& stream;
    const char* ending;
  } outputs[] = {{streams.report_file, kReportEnding},
                 {streams.data_file, kDataEnding},
                 {streams.surface_file, kSurfaceEnding},
                 {streams.trace_file, kTraceEnding}};
  for (const auto& output : outputs) {
    if (output.stream.failed()) {
      streams.out << "Unable to Write File " << output.stream.name() << output.ending;
      streams.out.flush();
      return true;
    }
  }
  return false;
}

}  // namespace

bool run_input_set(Program& program) {
  Settings& settings = program.settings;
  CaseRecord& record = program.record;
  Streams& streams = program.streams;
  long long number = ++program.control.set_number;

  streams.out << "For Input Set No. " << number << " ...";
  streams.out.flush();
  if (settings.trace != 0) {
    streams.trace_file << "\n**********\nTracing on for input set no. " << number << "\n";
    streams.trace_file.flush();
  }
  solve_set(settings, record, streams);
  if (report_write_failure(streams)) return false;
  write_set_report(number, settings, record, streams);
  if (report_write_failure(streams)) return false;
  if (record.set_error == 0 && settings.free_surface_output != 0) {
    free_surface_profiles(number, settings, record, streams);
    if (report_write_failure(streams)) return false;
  }
  if (record.set_error == 0 && settings.no_drain_output != 0) {
    no_drain_comparison(settings, record, streams);
    if (report_write_failure(streams)) return false;
  }
  if (record.set_error == 0) {
    streams.out << " saved\n";
    streams.out.flush();
  }
  return true;
}

bool open_trace_file(Streams& streams, RunControl& control) {
  const FileNames& names = control.names;
  if (clashes(names.trace, {&names.input, &names.report, &names.data, &names.surface}) ||
      !streams.trace_file.open(names.trace)) {
    report_open_failure(streams, names.trace, kTraceEnding);
    return false;
  }
  streams.trace_file << "\ni   tc   tf  tg  ti  qc_kh   qci_kh  hf_h  qd_kh  I3   I4   I9  I10\n";
  streams.trace_file.set_precision(20);
  control.trace_opened = true;
  return true;
}

int run_program(const std::vector<std::string>& args, Program& program) {
  Streams& streams = program.streams;
  if (args.empty()) {
    streams.out << "\nInput filename not specified... taking default name of "
                << "Vantrel.in"
                << "\n";
    streams.out.flush();
  }
  FileNames& names = program.control.names;
  names = choose_file_names(args);

  if (!streams.input_file.open(names.input)) {
    report_open_failure(streams, names.input, kInputEnding);
    return 1;
  }
  // Every name is checked before any output is created, so a refused name leaves no file.
  if (clashes(names.report, {&names.input})) {
    report_open_failure(streams, names.report, kReportEnding);
    return 1;
  }
  if (clashes(names.data, {&names.input, &names.report})) {
    report_open_failure(streams, names.data, kDataEnding);
    return 1;
  }
  if (clashes(names.surface, {&names.input, &names.report, &names.data})) {
    report_open_failure(streams, names.surface, kSurfaceEnding);
    return 1;
  }
  if (!streams.report_file.open(names.report)) {
    report_open_failure(streams, names.report, kReportEnding);
    return 1;
  }
  if (!streams.data_file.open(names.data)) {
    report_open_failure(streams, names.data, kDataEnding);
    return 1;
  }
  streams.data_file << "Set_No.   L_h  B_h   L1_h   b_h   h1_h   qc_kh   qci_kh   hf_h   qd_kh\n";
  if (!streams.surface_file.open(names.surface)) {
    report_open_failure(streams, names.surface, kSurfaceEnding);
    return 1;
  }

  for (;;) {
    ReadResult result = next_input_set(program.settings, program.record, streams, program.control);
    if (result == ReadResult::trace_open_failed) return 1;
    if (result == ReadResult::input_ended) break;
    if (!run_input_set(program)) return 1;
  }
  streams.out << "\nNo More Input Sets.\n\a\a";
  streams.out.flush();
  streams.report_file.close();
  streams.data_file.close();
  streams.input_file.close();
  streams.trace_file.close();
  streams.surface_file.close();
  return report_write_failure(streams) ? 1 : 0;
}

}  // namespace vantrel
