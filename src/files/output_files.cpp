#include "files/output_files.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "model/messages.h"
#include "streams/native_names.h"

namespace vantrel {
namespace {

/// Why a name is refused before the system is asked.
constexpr const char* kSameFile = "the input or another output of this run";

/// The open-failure message on `out` is the program's contract; why the open failed follows on
/// standard error, on a line of its own.
void report_open_failure(TextStream& out, TextStream& err, const std::string& name,
                         const char* ending, const std::string& why) {
  out << messages::kOpenFailure << console_text(name) << ending;
  out.flush();
  if (!why.empty()) err << "vantrel: " << console_text(name) << ": " << why << "\n";
}

std::string reason_text(int reason) {
  return reason != 0 ? std::generic_category().message(reason) : std::string();
}

/// Opening an output that is the input, or another output of this run, would destroy it.
bool clashes(const std::string& name, const std::vector<const std::string*>& taken) {
  for (const std::string* other : taken) {
    if (same_file(name, *other)) return true;
  }
  return false;
}

/// Whether `path` can be opened for writing, found without truncating it. A name that does not
/// exist yet is created to find out, and listed in `created`. Devices, FIFOs and sockets are
/// opened once only, by the run: opening a FIFO twice would end its reader's input.
int writable(const std::string& path, std::vector<std::string>& created) {
  std::error_code code;
  const std::filesystem::file_status status = std::filesystem::status(native_path(path), code);
  if (std::filesystem::is_directory(status)) return EISDIR;
  const bool exists = std::filesystem::exists(status);
  if (exists && !std::filesystem::is_regular_file(status)) return 0;
  errno = 0;
  std::FILE* file = open_file(path, "ab");  // appends: neither truncates nor moves
  if (file == nullptr) return errno != 0 ? errno : EACCES;
  std::fclose(file);
  if (!exists) created.push_back(path);
  return 0;
}

}  // namespace

bool open_input(const FileNames& names, Streams& streams) {
  if (!streams.input_file.open(names.input)) {
    report_open_failure(streams.out, streams.err, names.input, messages::kForInput,
                        reason_text(streams.input_file.open_error()));
    return false;
  }
  // UTF-16 text would have every set rejected by the reader.
  if (streams.input_file.utf16()) {
    streams.err << "vantrel: " << console_text(names.input)
                << " is UTF-16 text; save it as UTF-8 or ASCII text\n";
    return false;
  }
  return true;
}

bool open_files(const FileNames& names, Streams& streams, bool data_header) {
  if (!open_input(names, streams)) return false;
  const struct {
    const std::string& name;
    const char* ending;
    TextStream& stream;
  } outputs[] = {{names.report, messages::kForReport, streams.report_file},
                 {names.data, messages::kForData, streams.data_file},
                 {names.surface, messages::kForSurface, streams.surface_file}};
  // Every name is checked before any output is created or truncated, so a refused or
  // unopenable name leaves every file as it was.
  std::vector<const std::string*> taken = {&names.input};
  std::vector<std::string> created;
  for (const auto& output : outputs) {
    const bool clash = clashes(output.name, taken);
    const int reason = clash ? 0 : writable(output.name, created);
    if (clash || reason != 0) {
      std::error_code ignored;
      for (const std::string& path : created) std::filesystem::remove(native_path(path), ignored);
      report_open_failure(streams.out, streams.err, output.name, output.ending,
                          clash ? kSameFile : reason_text(reason));
      return false;
    }
    taken.push_back(&output.name);
  }
  for (const auto& output : outputs) {
    if (!output.stream.open(output.name)) {
      report_open_failure(streams.out, streams.err, output.name, output.ending,
                          reason_text(output.stream.open_error()));
      return false;
    }
    if (&output.stream == &streams.data_file && data_header) {
      streams.data_file << messages::kDataHeader;
    }
  }
  return true;
}

bool open_trace_file(const FileNames& names, TextStream& trace_file, TextStream& out,
                     TextStream& err, bool write_header) {
  if (clashes(names.trace, {&names.input, &names.report, &names.data, &names.surface})) {
    report_open_failure(out, err, names.trace, messages::kForTrace, kSameFile);
    return false;
  }
  if (!trace_file.open(names.trace)) {
    report_open_failure(out, err, names.trace, messages::kForTrace,
                        reason_text(trace_file.open_error()));
    return false;
  }
  if (write_header) trace_file << messages::kTraceHeader;
  trace_file.set_precision(kTracePrecision);
  return true;
}

bool report_console_failure(Streams& streams) {
  const struct {
    TextStream& stream;
    const char* name;
    TextStream& other;
  } consoles[] = {{streams.out, "standard output", streams.err},
                  {streams.err, "standard error", streams.out}};
  for (const auto& console : consoles) {
    if (!console.stream.failed()) continue;
    const int error = console.stream.error();
    // Standard output's line is open while a set is solved.
    if (&console.other == &streams.out) console.other << "\n";
    console.other << "vantrel: " << console.name << ": "
                  << (error != 0 ? std::generic_category().message(error) : "write failed") << "\n";
    console.other.flush();
    return true;
  }
  return false;
}

bool report_write_failure(Streams& streams) {
  const struct {
    const TextStream& stream;
    const char* ending;
  } outputs[] = {{streams.report_file, messages::kForReport},
                 {streams.data_file, messages::kForData},
                 {streams.surface_file, messages::kForSurface},
                 {streams.trace_file, messages::kForTrace}};
  for (const auto& output : outputs) {
    if (output.stream.failed()) {
      streams.out << messages::kWriteFailure << console_text(output.stream.name()) << output.ending;
      streams.out.flush();
      return true;
    }
  }
  return report_console_failure(streams);
}

bool tell_input_end(const InputFile& in, TextStream& err, bool warnings) {
  const std::string name = console_text(in.name());
  for (const InputWarning& warning : in.warnings()) {
    if (!warnings) break;  // another part of the run tells them
    err << "vantrel: " << name << ":" << warning.line << ": ";
    if (warning.kind == InputWarning::setting_unreadable) {
      err << "the value of setting " << static_cast<char>(warning.detail)
          << " cannot be read; the rest of the file is not read\n";
    } else {
      err << "a comment runs on past a carriage return over " << warning.detail
          << (warning.detail == 1 ? " more item" : " more items")
          << "; end lines with a line feed\n";
    }
  }
  if (in.read_error() == 0) return true;
  err << "vantrel: " << name << ": " << std::generic_category().message(in.read_error()) << "\n";
  return false;
}

void flush_outputs(Streams& streams) {
  streams.report_file.flush();
  streams.data_file.flush();
  streams.surface_file.flush();
  streams.trace_file.flush();
}

int close_files(Streams& streams, bool closing_message) {
  // The reader's warnings come before the closing message, in its part of the run; a read
  // error takes that message's place.
  const bool read_to_end = tell_input_end(streams.input_file, streams.err, closing_message);
  if (closing_message && read_to_end) {
    streams.out << messages::kClosing;
    streams.out.flush();
  }
  streams.report_file.close();
  streams.data_file.close();
  streams.input_file.close();
  streams.trace_file.close();
  streams.surface_file.close();
  return report_write_failure(streams) || !read_to_end ? 1 : 0;
}

}  // namespace vantrel
