// Solving on several threads, and solving one stretch of the sets (a chunk), with every byte
// written as the run on one thread writes it.
#pragma once

#include "run/driver.h"

namespace vantrel {

/// The sets to solve: first to last (last 0: to the end). A chunk writes to each stream only
/// what the whole run writes there after finishing set first - 1 and up to finishing set last.
struct PipelineRange {
  long long first = 1;
  long long last = 0;
  bool chunk = false;
};

/// Reads the input on the calling thread, solves up to `jobs` sets at once on worker threads
/// and writes their outputs strictly in input order. The files are open; returns the status.
int run_pipeline(Program& program, int jobs, const PipelineRange& range);

}  // namespace vantrel
