/*
 * Reads the input a second time and writes one row of error estimates for each accepted set. Sets
 * are gathered in batches, estimated together on the worker pool and written in input order.
 */
#include "run/errors.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "files/output_files.h"
#include "input/reader.h"
#include "model/messages.h"
#include "pipeline/worker_pool.h"
#include "search/estimate.h"
#include "streams/native_names.h"

namespace vantrel {
namespace {

// Sets estimated at once: enough points to keep every core busy, few enough to hold.
constexpr std::size_t kBatch = 64;

// Gets one entry for each accepted set, so within a batch `lines[i]` belongs to `sets[i]`.
class SetLines final : public ReaderEvents {
 public:
  void on_set(long long line, const SetInputs&, const Settings&) override { lines.push_back(line); }
  std::vector<long long> lines;
};

}  // namespace

int write_errors_table(Program& program, int jobs) {
  Streams& streams = program.streams;
  TextStream& table = streams.errors_table;
  InputFile in;
  if (!in.open(program.control.names.input)) {
    streams.err << "vantrel: " << console_text(program.control.names.input)
                << ": cannot be read again for the error estimate\n";
    return 1;
  }
  // hardware_concurrency() may return 0 when the number is unknown; one thread is used then.
  if (jobs == 0) jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  WorkerPool pool(jobs - 1);  // the calling thread solves too
  // Declared outside the batches: a setting read in the first still holds for set 65.
  Settings settings;
  SetInputs inputs;
  TextStream rejections;  // unopened: the run has told them
  TraceNotWritten trace;
  SetLines lines;
  long long number = 0;
  bool more = true;
  while (more) {
    std::vector<EstimatedSet> sets;
    lines.lines.clear();
    while (sets.size() < kBatch) {
      more =
          next_input_set(settings, inputs, in, rejections, trace, lines) == ReadResult::set_ready;
      // The sets gathered so far are still estimated: 130 sets go as 64, 64 and 2.
      if (!more) break;
      sets.push_back({settings, inputs});
    }
    const std::vector<SetEstimate> estimates = estimate_sets(sets, pool);
    for (std::size_t i = 0; i < estimates.size(); ++i) {
      table << errors_table_row(++number, lines.lines[i], estimates[i]);
    }
    table.flush();
    if (table.failed()) break;
  }
  // Closed first, even after a failed flush, so that an error in closing counts too.
  if (!table.close() || table.failed()) {
    streams.out << messages::kWriteFailure << console_text(table.name())
                << messages::kForErrorsTable;
    streams.out.flush();
    program.control.ended = RunEnd::write_failure;
    return 1;
  }
  return 0;
}

}  // namespace vantrel
