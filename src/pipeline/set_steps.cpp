/*
 * Carries one set through its output in two halves: begin_set writes the banners and solves,
 * finish_set writes the report, the tables the settings ask for and the closing message. They are
 * separate so that the result can be completed from the set before it in between. A checkpoint
 * after each stage of output ends the set early when it fails. Where context.messages is null, no
 * standard error is gathered and neither the results row nor the surface rows are written.
 */
#include "pipeline/set_steps.h"

#include "files/output_files.h"
#include "model/messages.h"
#include "output/results_table.h"
#include "output/set_report.h"
#include "pipeline/table_steps.h"
#include "solver/numeric_error.h"
#include "solver/solve_set.h"

namespace vantrel {
namespace {

/// Gathers what the steps write to standard error into the set's messages while it lives.
class GatherMessages {
 public:
  explicit GatherMessages(SetContext& context) : err_(context.streams.err) {
    if (context.messages != nullptr) err_.copy_into(context.messages);
  }
  // Stops the copying on every way out of the scope, early returns included, since the stream
  // lives on after this object.
  ~GatherMessages() { err_.copy_into(nullptr); }
  GatherMessages(const GatherMessages&) = delete;
  GatherMessages& operator=(const GatherMessages&) = delete;

 private:
  TextStream& err_;
};

// The reason comes from the messages gathered so far, so the row has to be written after the step
// that failed has reported its error.
void write_row(const SetJob& job, const SetResult& result, bool solved, bool failed,
               SetContext& context) {
  if (context.messages == nullptr) return;
  SetRow row;
  row.set = job.number;
  row.line = job.line;
  row.solved = solved;
  row.failed = failed;
  row.reason = context.messages->reason();
  write_results_row(row, job.settings, job.inputs, result, context.streams.results_table);
}

}  // namespace

SetResult SeepageSolver::solve(const SetJob& job, const SetResult& previous, TextStream& err,
                               TextStream& trace, ParallelFor& parallel) {
  return solve_set(job.settings, job.inputs, previous, err, trace, parallel);
}

bool SeepageSolver::compare(const SetJob& job, TextStream& report, TextStream& surface,
                            NumericError& error, ParallelFor& parallel, const SurfaceTable* table) {
  return no_drain_comparison(job.settings, job.inputs, report, surface, error, parallel, table);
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
  {
    GatherMessages gather(context);
    solved = context.solver.solve(job, previous, streams.err, streams.trace_file, context.parallel);
  }
  return context.checkpoint();
}

// The result is a copy, so an error set here reaches the caller only through failed. That flag is
// assigned for done and numeric_error; after write_failed it keeps the caller's value.
StepsEnd finish_set(const SetJob& job, SetResult result, SetContext& context, bool& failed) {
  Streams& streams = context.streams;
  const Settings& settings = job.settings;
  // Taken before the tables can change set_error. A set that arrives with 0 and then fails in its
  // free-surface profiles gets a row with both solved and failed true.
  const bool solved = result.set_error == 0;
  write_set_report(job.number, settings, job.inputs, result, streams.report_file,
                   streams.data_file);
  if (!context.checkpoint()) return StepsEnd::write_failed;
  GatherMessages gather(context);
  SurfaceTable rows{streams.surfaces_table, job.number};
  const SurfaceTable* table = context.messages != nullptr ? &rows : nullptr;
  if (result.set_error == 0 && settings.free_surface_output != 0) {
    if (!free_surface_profiles(job.number, settings, job.inputs, result, streams.report_file,
                               streams.surface_file, streams.err, context.parallel, table)) {
      result.set_error = 1;
    }
    if (!context.checkpoint()) return StepsEnd::write_failed;
  }
  // A failure in the free-surface profiles has made set_error 1 by now, so the comparison is
  // skipped as well.
  if (result.set_error == 0 && settings.no_drain_output != 0) {
    NumericError error;
    if (!context.solver.compare(job, streams.report_file, streams.surface_file, error,
                                context.parallel, table)) {
      if (context.messages != nullptr) context.messages->end_message();
      fatal_numeric_error(error, streams.err);
      failed = true;
      // The row is written here because this return bypasses the common ending below, and with it
      // the flush of the outputs and the saved message.
      write_row(job, result, solved, true, context);
      return StepsEnd::numeric_error;
    }
    if (!context.checkpoint()) return StepsEnd::write_failed;
  }
  failed = result.set_error != 0;
  write_row(job, result, solved, failed, context);
  // The console never says a set is saved before its last bytes are in the files.
  flush_outputs(streams);
  // A set with an error gets no saved message but still returns done; failed is what tells the two
  // apart.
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
