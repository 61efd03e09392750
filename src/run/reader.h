// The input reader: setting lines, comments and input sets, one item at a time.
#pragma once

#include "run/input_file.h"
#include "run/state.h"
#include "run/streams.h"

namespace vantrel {

struct RunControl;

enum class ReadResult { set_ready, input_ended, trace_open_failed };

/// Reads items until an input set is accepted (its values are then in `record`), the input ends,
/// or a T setting needs a trace file that cannot be opened. Applies setting lines as it meets
/// them and rejects invalid sets with a message on standard output.
ReadResult next_input_set(Settings& settings, CaseRecord& record, Streams& streams,
                          RunControl& control);

/// Discards up to and including the next line feed, but at most 265 characters.
void skip_line(InputFile& in);

/// Reads a real after white space: sign, digits with at most one point, optional exponent.
/// False (and the stream failed) when no well-formed number stands there; the characters that
/// could have continued the number are consumed either way. Overflow gives an infinity.
bool read_real(InputFile& in, double& value);

/// Reads an integer after white space: sign, then 0x hexadecimal, 0 octal or decimal digits.
/// Outside -32767..32767 the read fails and stores the nearer limit; with no digit it stores 0.
bool read_integer(InputFile& in, int& value);

}  // namespace vantrel
