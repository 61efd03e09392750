// The one owner of the program's files: the same-file rule, opening (every output checked
// before any is truncated), the open and write failure messages, the headers, the trace file's
// precision and the order in which the files are closed.
#pragma once

#include "files/file_names.h"
#include "streams/streams.h"

namespace vantrel {

/// The trace file's precision: above the 15 digits ever written, so its reals show 15.
inline constexpr int kTracePrecision = 20;

/// Opens the input, then the report, data and free-surface files, writing the data header
/// when asked. No output is truncated before all of them are known to open; a name that is
/// the input or an earlier output is refused. On failure writes the open-failure message to
/// `streams.out` (the reason to `streams.err`) and returns false.
bool open_files(const FileNames& names, Streams& streams, bool data_header);

/// Opens only the input, for counting its sets.
bool open_input(const FileNames& names, Streams& streams);

/// Opens the trace file and writes its header unless `write_header` is false (a part of a run
/// that starts after the header's place). The message of a failure goes to `out`, the reason
/// to `err`.
bool open_trace_file(const FileNames& names, TextStream& trace_file, TextStream& out,
                     TextStream& err, bool write_header = true);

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
