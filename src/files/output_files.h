// The one owner of the program's files: the same-file rule, opening (every output checked,
// opened and locked before any is created or truncated), the open and write failure messages,
// the headers, the trace file's precision and the order in which the files are closed.
#pragma once

#include "files/file_names.h"
#include "streams/streams.h"

namespace vantrel {

/// The trace file's precision: above the 15 digits ever written, so its reals show 15.
inline constexpr int kTracePrecision = 20;

/// What the start of a run does with the trace name.
enum class TraceCheck {
  none,        // the trace is checked if and when tracing is switched on
  check_only,  // checked with the other outputs, but neither created nor locked
  hold,        // checked, and its file held in the names (and locked) until opened
};

/// Opens the report, data and free-surface files, writing the data header when asked; the
/// input is open. The trace name is checked with them as `trace` says. Nothing is created or
/// truncated before every output passed its check: a name that is the input or an earlier
/// output, an existing file named like a deck ("*.in"), a derived name that is the console's
/// file, or a file that cannot be opened for writing is refused with the open-failure message
/// on `streams.out` and the reason on `streams.err`; a file whose lock another run holds, with
/// a line on `streams.err`. Returns false on a refusal.
bool open_outputs(FileNames& names, Streams& streams, bool data_header, TraceCheck trace);

/// Opens the input; false (its message written) when it cannot be read.
bool open_input(const FileNames& names, Streams& streams);

/// Opens the find and samples tables (--find) as open_outputs opens its outputs, checked
/// against the input and each other, and takes an earlier run's record away; false (the
/// refusal told) when one cannot be.
bool open_find_tables(FileNames& names, Streams& streams);

/// Opens the trace file and writes its header unless `write_header` is false (a part of a run
/// that starts after the header's place); a trace not checked at the start is checked now, as
/// open_outputs checks. The message of a failure goes to `out`, the reason to `err`.
bool open_trace_file(FileNames& names, TextStream& trace_file, TextStream& out, TextStream& err,
                     bool write_header = true);

/// Writes "vantrel: standard output: REASON" (or standard error) on the other console stream
/// when one could not be written; true when one could not. Output that does not reach its
/// reader must not end a run as if it had.
bool report_console_failure(Streams& streams);

/// Writes "Unable to Write File NAME for ..." for the first output that could not be written,
/// or else tells a console stream that could not be written (report_console_failure); true
/// when there was one. A full disk must not end a run as if every result had been saved.
bool report_write_failure(Streams& streams);

/// Tells on `err` what the reading of `in` met: its warnings when `warnings` is true (the
/// part of a run that writes the closing message tells them), then the read error that ended
/// the input before its end ("vantrel: NAME: REASON"). False after a read error.
bool tell_input_end(const InputFile& in, TextStream& err, bool warnings);

/// Flushes the output files, so that what a set wrote is on disk before the console says so.
void flush_outputs(Streams& streams);

/// Writes the reader's warnings and the closing message when asked, closes the files in their
/// order and checks that everything was written; returns the exit status, 1 also when the
/// input could not be read to its end.
int close_files(Streams& streams, bool closing_message);

}  // namespace vantrel
