// The run record NAME.run.json (--tables): what a run read and wrote, written last and whole,
// so that a file of an unfinished run is never taken for a finished one's.
#pragma once

#include <string>
#include <vector>

#include "pipeline/program.h"
#include "pipeline/set_range.h"

namespace vantrel {

/// The name of how a run ended, as the record writes it ("complete", "write_failure", ...).
const char* run_end_name(RunEnd end);

/// The record's text of a run of `range` that ended with `status`: the program's version, the
/// command line `args`, the input (name, size and SHA-256 of the bytes read, the whole file's
/// for a part), the range, the counts of sets (with --find, the forward solves of the search
/// too), how it ended and every file it wrote, each with
/// its role, size and SHA-256.
std::string run_record_json(const Program& program, const std::vector<std::string>& args,
                            const SetRange& range, int status, const std::string& version);

/// Writes the record of the run under program.control.names.record through a temporary file;
/// false (the failure on `out`) when it cannot be written.
bool write_run_record(Program& program, const std::vector<std::string>& args, const SetRange& range,
                      int status, const std::string& version);

}  // namespace vantrel
