/*
 * Takes one accepted input set from its solve through its reports in a fixed order, asking the
 * caller's checkpoint between steps whether to go on. record.set_error gates the later steps: a
 * failed set still gets its report, but no profiles, comparison or " saved". The helpers write the
 * console line and name an output that failed.
 */
#include "run/set_steps.h"

#include "output/free_surface.h"
#include "output/no_drain.h"
#include "output/set_report.h"
#include "solver/solve_set.h"
#include "streams/native_names.h"

namespace vantrel {

bool report_write_failure(Streams& streams) {
  const struct {
    const TextStream& stream;
    const char* ending;
  } outputs[] = {{streams.report_file, " for Output.\n"},
                 {streams.data_file, " for Data Output.\n"},
                 {streams.surface_file, " for Free Surface Data Output.\n"},
                 {streams.trace_file, " for Trace Output.\n"}};
  // The order of the table decides which output is named when several failed: the report first,
  // the trace last.
  for (const auto& output : outputs) {
    if (output.stream.failed()) {
      streams.out << "Unable to Write File " << console_text(output.stream.name()) << output.ending;
      streams.out.flush();
      return true;
    }
  }
  return false;
}

void write_set_banner(long long number, TextStream& out) {
  out << "For Input Set No. " << number << " ...";
  out.flush();
}

StepsEnd run_set_steps(long long number, const Settings& settings, CaseRecord& record,
                       Streams& streams, NumericError& error,
                       const std::function<bool()>& checkpoint, ParallelFor* parallel) {
  if (settings.trace != 0) {
    streams.trace_file << "\n**********\nTracing on for input set no. " << number << "\n";
    streams.trace_file.flush();
  }
  solve_set(settings, record, streams, parallel);
  if (!checkpoint()) return StepsEnd::write_failed;
  write_set_report(number, settings, record, streams);
  if (!checkpoint()) return StepsEnd::write_failed;
  if (record.set_error == 0 && settings.free_surface_output != 0) {
    free_surface_profiles(number, settings, record, streams, parallel);
    if (!checkpoint()) return StepsEnd::write_failed;
  }
  // set_error is read again here, so a failure recorded by an earlier step also stops this one.
  if (record.set_error == 0 && settings.no_drain_output != 0) {
    // The fatal error is handled before the checkpoint, so it is what the caller learns even if a
    // write failed too.
    if (!no_drain_comparison(settings, record, streams, error, parallel)) {
      fatal_numeric_error(error, streams.err);
      return StepsEnd::numeric_error;
    }
    if (!checkpoint()) return StepsEnd::write_failed;
  }
  // Completes the line begun by write_set_banner.
  if (record.set_error == 0) {
    streams.out << " saved\n";
    streams.out.flush();
  }
  return StepsEnd::done;
}

}  // namespace vantrel
