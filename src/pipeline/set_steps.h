// The steps of one accepted input set: console banner, trace banner, main iteration, report,
// free surfaces, comparison case and " saved", with the write checks between them. The same
// steps run on the calling thread of a run in order and on the workers of a run on threads.
#pragma once

#include <functional>

#include "model/parallel_for.h"
#include "model/state.h"
#include "pipeline/program.h"
#include "streams/streams.h"

namespace vantrel {

/// An accepted input set with its number and the settings it is solved with.
struct SetJob {
  long long number = 0;
  Settings settings;
  SetInputs inputs;
};

enum class StepsEnd {
  done,           // every step ran (the set may have failed; see set_error)
  write_failed,   // a checkpoint found an output that could not be written
  numeric_error,  // the comparison case met the fatal numeric error; its message is written
};

/// Where a set's steps write, the threads they may use, and the check between two steps:
/// `checkpoint` returns false to stop the set.
struct SetContext {
  Streams& streams;
  ParallelFor& parallel;
  std::function<bool()> checkpoint;
  Fault fault;
};

/// The steps that never need the set before: the banners and the main iteration, after the
/// set whose result is `previous`. False when the checkpoint after them stops the set.
bool begin_set(const SetJob& job, const SetResult& previous, SetContext& context,
               SetResult& solved);

/// The steps that follow the main iteration, with the set's final result.
StepsEnd finish_set(const SetJob& job, SetResult result, SetContext& context);

/// The line the console shows of an exception that stopped set `number`.
void report_unsolved_set(long long number, const char* what, TextStream& err);

}  // namespace vantrel
