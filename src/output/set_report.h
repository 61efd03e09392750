// The labelled report block (.out) and the data line (.dat) of one input set.
#pragma once

#include "model/state.h"
#include "streams/streams.h"

namespace vantrel {

/// Appends the set's block to the report file and its line to the data file, each ended by a
/// line feed and a flush; a failed set is marked in both.
void write_set_report(long long set_number, const Settings& settings, const CaseRecord& record,
                      Streams& streams);

}  // namespace vantrel
