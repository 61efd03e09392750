// The input reader: setting lines, comments and input sets, one item at a time.
#pragma once

#include "model/state.h"
#include "streams/input_file.h"
#include "streams/text_stream.h"

namespace vantrel {

enum class ReadResult { set_ready, input_ended, trace_open_failed };

/// The reader's one call into run control: the trace file, opened when a T line first switches
/// tracing on.
class TraceSwitch {
 public:
  virtual bool trace_opened() const = 0;
  /// Opens the trace file; false (the message already written) when it cannot be opened.
  virtual bool open_trace_file() = 0;

 protected:
  ~TraceSwitch() = default;
};

/// A trace switch for reading without writing (counting sets, reading ahead): every request to
/// open the trace file succeeds, and no file is made.
class TraceNotWritten : public TraceSwitch {
 public:
  bool trace_opened() const override { return opened_; }
  bool open_trace_file() override { return opened_ = true; }

 private:
  bool opened_ = false;
};

/// Reads items until an input set is accepted (its values are then in `record`), the input ends,
/// or a T setting needs a trace file that cannot be opened. Applies setting lines as it meets
/// them and rejects invalid sets with a message on `out` (standard output). An unreadable
/// setting value and a comment that runs on past a carriage return leave a warning in `in`,
/// which the run tells at its end (tell_input_end, files/output_files.h). A read error ends
/// the input, and the set it cuts off is not returned.
ReadResult next_input_set(Settings& settings, SetInputs& record, InputFile& in, TextStream& out,
                          TraceSwitch& trace);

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
