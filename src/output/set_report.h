// The labelled report block (.out) and the data line (.dat) of one input set.
#pragma once

#include "model/state.h"
#include "streams/text_stream.h"

namespace vantrel {

/// Appends the set's block to `report` and its line to `data`, each ended by a line feed and a
/// flush; a failed set is marked in both.
void write_set_report(long long set_number, const Settings& settings, const SetInputs& inputs,
                      const SetResult& result, TextStream& report, TextStream& data);

}  // namespace vantrel
