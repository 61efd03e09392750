// --error-estimate: after the run, each accepted set's results solved again at finer settings
// and between neighbouring inputs, written to the errors table.
#pragma once

#include "pipeline/program.h"

namespace vantrel {

/// Reads the input again as the run read it and writes each accepted set's row to the errors
/// table (opened with the run's outputs), solving on `jobs` threads (0: one per hardware
/// thread), then closes the table. Returns 0, or 1 when the input cannot be read again or the
/// table cannot be written (said on the console).
int write_errors_table(Program& program, int jobs);

}  // namespace vantrel
