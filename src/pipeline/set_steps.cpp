#include "pipeline/set_steps.h"

#include "files/output_files.h"
#include "model/messages.h"
#include "output/set_report.h"
#include "pipeline/table_steps.h"
#include "solver/numeric_error.h"
#include "solver/solve_set.h"

namespace vantrel {

SetResult SeepageSolver::solve(const SetJob& job, const SetResult& previous, TextStream& err,
                               TextStream& trace, ParallelFor& parallel) {
  return solve_set(job.settings, job.inputs, previous, err, trace, parallel);
}

bool SeepageSolver::compare(const SetJob& job, TextStream& report, TextStream& surface,
                            NumericError& error, ParallelFor& parallel) {
  return no_drain_comparison(job.settings, job.inputs, report, surface, error, parallel);
}

bool begin_set(const SetJob& job, const SetResult& previous, SetContext& context,
               SetResult& solved) {
  Streams& streams = context.streams;
  streams.out << messages::kSetBanner << job.number << messages::kSetBannerEnd;
  streams.out.flush();
  if (job.settings.trace != 0) {
    streams.trace_file << messages::kTraceBanner << job.number << "\n";
    streams.trace_file.flush();
  }
  solved = context.solver.solve(job, previous, streams.err, streams.trace_file, context.parallel);
  return context.checkpoint();
}

StepsEnd finish_set(const SetJob& job, SetResult result, SetContext& context) {
  Streams& streams = context.streams;
  const Settings& settings = job.settings;
  write_set_report(job.number, settings, job.inputs, result, streams.report_file,
                   streams.data_file);
  if (!context.checkpoint()) return StepsEnd::write_failed;
  if (result.set_error == 0 && settings.free_surface_output != 0) {
    if (!free_surface_profiles(job.number, settings, job.inputs, result, streams.report_file,
                               streams.surface_file, streams.err, context.parallel)) {
      result.set_error = 1;
    }
    if (!context.checkpoint()) return StepsEnd::write_failed;
  }
  if (result.set_error == 0 && settings.no_drain_output != 0) {
    NumericError error;
    if (!context.solver.compare(job, streams.report_file, streams.surface_file, error,
                                context.parallel)) {
      fatal_numeric_error(error, streams.err);
      return StepsEnd::numeric_error;
    }
    if (!context.checkpoint()) return StepsEnd::write_failed;
  }
  // The console never says a set is saved before its last bytes are in the files.
  flush_outputs(streams);
  if (result.set_error == 0) {
    streams.out << messages::kSaved;
    streams.out.flush();
  }
  return StepsEnd::done;
}

void report_unsolved_set(long long number, const char* what, TextStream& err) {
  err << "\nvantrel: input set " << number << " could not be solved: " << what << "\n";
}

}  // namespace vantrel
