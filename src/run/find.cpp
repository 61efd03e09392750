/*
 * Searches each accepted set for the inputs at which a chosen result meets a target, and writes
 * the roots and the samples to two tables named after the input. Sets are read and reported one by
 * one, with the worker pool busy only inside search_set(). The counts, the solves and the way the
 * run ended gather in the program's control, which the run record written last depends on.
 */
#include "run/find.h"

#include <algorithm>
#include <thread>

#include "files/output_files.h"
#include "input/reader.h"
#include "model/messages.h"
#include "pipeline/worker_pool.h"
#include "run/run_record.h"
#include "search/find_table.h"
#include "search/search.h"
#include "streams/native_names.h"

namespace vantrel {
namespace {

/// The line of each accepted set's first number, and the rejections, as the reader tells them.
class SetLines final : public ReaderEvents {
 public:
  // Called from inside next_input_set(), so after it returns a set, `line` is that set's. The
  // parameter hides the field, hence `this->`.
  void on_set(long long line, const SetInputs&, const Settings&) override { this->line = line; }
  void on_rejected(long long, const RatioDescription&, const std::string&) override { ++rejected; }
  long long line = 0;
  long long rejected = 0;
};

}  // namespace

// Returns 1 when a file cannot be opened, read or written, else 0. Samples that fail to solve are
// told on the error stream and leave the status alone.
int find_roots(Program& program, const Options& options, const std::vector<std::string>& args,
               const std::string& version) {
  Streams& streams = program.streams;
  RunControl& control = program.control;
  FileNames& names = control.names;
  names = choose_file_names(options.names);
  // These names derive from the input's name, so choose_file_names() must have settled it first.
  names.find_table = derived_name(names.input, "find.csv");
  names.samples_table = derived_name(names.input, "samples.csv");
  names.record = derived_name(names.input, "run.json");
  if (options.names.empty()) {
    streams.out << messages::kNoInputName << messages::kDefaultInput << "\n";
    streams.out.flush();
  }
  if (!open_input(names, streams) || !open_find_tables(names, streams)) return 1;

  SearchQuestion question;
  question.ratio = search_ratio(options.find_ratio);
  question.result = search_result(options.target_result);
  question.low = options.find_low;
  question.high = options.find_high;
  question.target = options.target;
  question.tolerance = options.tolerance;
  question.refine = options.refine;
  TextStream& table = streams.find_table;
  TextStream& samples = streams.samples_table;
  table << find_table_header(question);
  table.flush();
  samples << samples_table_header(question);
  samples.flush();
  // A table that could not be written, told as the run's outputs are: the find table first.
  auto tell_failure = [&](bool find_written, const char* before) {
    streams.out << before << messages::kWriteFailure
                << console_text(find_written ? names.samples_table : names.find_table)
                << (find_written ? messages::kForSamplesTable : messages::kForFindTable);
  };

  int jobs = options.jobs;
  if (jobs == 0) jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  WorkerPool pool(jobs - 1);  // the calling thread works through the points too

  int status = 0;
  control.solves = 0;
  Settings settings;
  SetInputs inputs;
  TraceNotWritten trace;  // T lines open no file: the search traces nothing
  SetLines lines;
  while (next_input_set(settings, inputs, streams.input_file, streams.out, trace, lines) ==
         ReadResult::set_ready) {
    // Counted before the search, while `solved` is counted after the rows are written: a write
    // failure at set 3 leaves 3 accepted and 2 solved.
    const long long number = ++control.counts.accepted;
    streams.out << messages::kSetBanner << number << messages::kSetBannerEnd;
    streams.out.flush();
    const SearchAnswer answer = search_set(settings, inputs, question, pool);
    table << find_table_rows(number, lines.line, question, answer);
    table.flush();
    samples << samples_table_rows(number, lines.line, answer);
    samples.flush();
    if (table.failed() || samples.failed()) {
      tell_failure(!table.failed(), "\n");
      streams.out.flush();
      control.ended = RunEnd::write_failure;
      status = 1;
      break;
    }
    ++control.counts.solved;
    control.solves += answer.solves;
    if (answer.failed > 0) {
      streams.err << "vantrel: set " << number << ": " << answer.failed << " of " << answer.samples
                  << " samples failed: " << answer.failure << "\n";
    }
    streams.out << " " << answer.roots << (answer.roots == 1 ? " root\n" : " roots\n");
    streams.out.flush();
  }
  // Copied after the loop so that the record has the rejections even when a write failure ended
  // it.
  control.counts.rejected = lines.rejected;
  if (status == 0) {
    control.end_of_input = true;
    if (!tell_input_end(streams.input_file, streams.err, true)) {
      status = 1;
      control.ended = RunEnd::read_error;
    }
  }
  // Both results are taken before they are tested; joined in one condition, a failure of the first
  // would skip closing the second.
  const bool find_closed = table.close();
  const bool samples_closed = samples.close();
  // With the status already set, the earlier failure has been told and its cause in `ended` must
  // stay.
  if (!(find_closed && samples_closed) && status == 0) {
    tell_failure(find_closed, "");
    status = 1;
    control.ended = RunEnd::write_failure;
  }
  streams.out.flush();
  // Checked after the flush, since buffered text can fail only when it is written out.
  if (status == 0 && report_console_failure(streams)) {
    status = 1;
    control.ended = RunEnd::write_failure;
  }
  // Still `running` means that nothing above recorded a failure.
  if (control.ended == RunEnd::running) control.ended = RunEnd::complete;
  // A last set of 0 means no upper limit, so the range is the whole input.
  if (!write_run_record(program, args, SetRange{1, 0}, status, version)) status = 1;
  return status;
}

}  // namespace vantrel
