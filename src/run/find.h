// --find: the design search of every set of one input, written to its find table.
#pragma once

#include <string>
#include <vector>

#include "pipeline/program.h"
#include "run/options.h"

namespace vantrel {

/// Searches every accepted set of the input for the question of `options` and writes
/// NAME.find.csv, the samples table NAME.samples.csv and the run record NAME.run.json beside
/// the input (NAME: the input without its extension); the run's own four files are not
/// written and the T, F and W settings do not apply. The console shows each set's line, ended by
/// its number of roots. Returns the exit status: 0 when every set was searched, 1 when a file
/// cannot be opened or written or the input cannot be read to its end.
int find_roots(Program& program, const Options& options, const std::vector<std::string>& args,
               const std::string& version);

}  // namespace vantrel
