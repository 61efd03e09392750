// --join: the parts of a split (--sets runs with --tables, each in a directory of its own, as
// tools/split_study.sh lays them out) joined into the whole run's files, tables and record.
#pragma once

#include <string>
#include <vector>

#include "streams/streams.h"

namespace vantrel {

/// Joins `parts` (each a part's directory, or its run record), given in range order, into the
/// current directory: every file of the parts' records concatenated under its name, then the
/// record of the whole run, each written whole under its final name. Refuses, with
/// "vantrel: PART: REASON" on `streams.err`, status 1 and nothing written, a part that has no
/// record or an unfinished one, whose files differ from its record, whose range does not
/// continue the one before it, that read another input or was written by another version, a
/// part after the one that ends the run, and parts that stop before the end of the run. A part
/// that ended with the fatal numeric error ends the joined run there, as it ended the whole
/// run. `args` is the join's command line for its record. Returns the exit status.
int join_parts(const std::vector<std::string>& parts, Streams& streams,
               const std::vector<std::string>& args, const std::string& version);

}  // namespace vantrel
