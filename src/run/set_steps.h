// The steps of one accepted input set after its console line: trace banner, main iteration,
// report, free surfaces, comparison case and " saved", with the driver's write checks between.
#pragma once

#include <functional>

#include "elliptic/carlson_rf.h"
#include "model/parallel_for.h"
#include "model/state.h"
#include "streams/streams.h"

namespace vantrel {

enum class StepsEnd {
  done,           // every step ran (the set may have failed; see record.set_error)
  write_failed,   // a checkpoint found an output that could not be written
  numeric_error,  // the comparison case met the fatal numeric error; its message is written
};

/// Runs the steps of set `number` on `streams`. `checkpoint` is called after each step that
/// writes to a file and returns false to stop. `error` may carry the test seam of rf.
StepsEnd run_set_steps(long long number, const Settings& settings, CaseRecord& record,
                       Streams& streams, NumericError& error,
                       const std::function<bool()>& checkpoint, ParallelFor* parallel = nullptr);

/// Writes "Unable to Write File NAME for ..." for the first output that could not be written;
/// true when there was one. A full disk must not end a run as if every result had been saved.
bool report_write_failure(Streams& streams);

/// The line the console shows while a set is solved; the set's steps complete it.
void write_set_banner(long long number, TextStream& out);

}  // namespace vantrel
