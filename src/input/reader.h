// The input reader: setting lines, comments and input sets, one item at a time.
#pragma once

#include <string>

#include "model/description.h"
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

/// What the reader warns of: text that it reads as its writer likely did not mean, though the
/// format allows it.
enum class ReaderWarning {
  comment_after_number,   // 1/2: the number 1, then a comment
  comma_after_number,     // 0,25: the number 0, then a comma that begins the next item
  unknown_setting,        // [X 5 or [ P 5: the line skipped, the next item read as a set
  value_in_setting_word,  // [P600: the word takes the digits, the next number is the value
  setting_ends_reading,   // a setting value that cannot be read: nothing after it is read
  comment_runs_on,        // a carriage return alone inside a comment: the items after it skipped
};

/// The name of a warning, as --check writes it.
const char* warning_name(ReaderWarning warning);

/// Sees the reader's items as it meets them, in file order, each with the line where it stands
/// (from 1): for a client that wants the reader's verdict (--check). A warning comes before
/// the item it concerns, except setting_ends_reading, which follows its setting. A run passes
/// NoReaderEvents.
class ReaderEvents {
 public:
  /// A setting line applied; `settings` holds its value, `clamped` when the value read was
  /// outside its bounds.
  virtual void on_setting(long long /*line*/, const SettingDescription& /*setting*/,
                          const Settings& /*settings*/, bool /*clamped*/) {}
  /// An input set accepted, at the line of its first number.
  virtual void on_set(long long /*line*/, const SetInputs& /*inputs*/,
                      const Settings& /*settings*/) {}
  /// An input set rejected at `ratio` (at the line of its first number), with the console's
  /// message without its line feed.
  virtual void on_rejected(long long /*line*/, const RatioDescription& /*ratio*/,
                           const std::string& /*message*/) {}
  virtual void on_warning(long long /*line*/, ReaderWarning /*warning*/,
                          const std::string& /*message*/) {}

 protected:
  ~ReaderEvents() = default;
};

/// The events of a run: none.
class NoReaderEvents final : public ReaderEvents {};

/// Reads items until an input set is accepted (its values are then in `record`), the input ends,
/// or a T setting needs a trace file that cannot be opened. Applies setting lines as it meets
/// them and rejects invalid sets with a message on `out` (standard output). An unreadable
/// setting value and a comment that runs on past a carriage return leave a warning in `in`,
/// which the run tells at its end (tell_input_end, files/output_files.h). A read error ends
/// the input, and the set it cuts off is not returned. Tells `events` of every item it reads
/// and of every warning.
ReadResult next_input_set(Settings& settings, SetInputs& record, InputFile& in, TextStream& out,
                          TraceSwitch& trace, ReaderEvents& events);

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
