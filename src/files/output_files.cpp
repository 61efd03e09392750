#include "files/output_files.h"

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "files/console_outputs.h"
#include "files/held_file.h"
#include "model/description.h"
#include "model/messages.h"
#include "streams/native_names.h"

namespace vantrel {

/// An output name after its check: what it names, and the file held since.
struct CheckedOutput {
  enum class Kind { file, missing, device, console } kind = Kind::missing;
  std::string create_at;         // a missing file: where opening the name creates it
  HeldFile file;                 // an existing file opened and locked, or one this run created
  bool created = false;          // made by this run, and still locked by it
  std::FILE* console = nullptr;  // the console stream that writes to the file already
};

namespace {

// Why a name is refused before the system is asked.
constexpr const char* kSameFile = "the input or another output of this run";
constexpr const char* kInputDeck = "looks like an input deck; give one input per run";
constexpr const char* kConsoleFile = "the console is written to this file";

struct Output {
  const std::string& name;
  const char* ending;  // of its open-failure message
  bool derived;        // from the input's name, not given
  TextStream& stream;
};

/// Why an output is refused: the reason that follows its open-failure message, or another
/// run that writes it.
struct Refusal {
  std::string reason;
  bool busy = false;
};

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

void refuse(const Output& output, const Refusal& refusal, TextStream& out, TextStream& err) {
  if (refusal.busy) {
    err << "vantrel: " << console_text(output.name) << " is being written by another run\n";
  } else {
    report_open_failure(out, err, output.name, output.ending, refusal.reason);
  }
}

bool refused(Refusal& refusal, std::string reason) {
  refusal.reason = std::move(reason);
  return false;
}

/// Opening an output that is the input, or another output of this run, would destroy it.
bool clashes(const std::string& name, const std::vector<const std::string*>& taken) {
  for (const std::string* other : taken) {
    if (same_file(name, *other)) return true;
  }
  return false;
}

/// "vantrel *.in" would make the second deck the report, the third the data file, ...
bool named_like_deck(const std::string& name) {
  const std::size_t size = name.size();
  return size >= 3 && name[size - 3] == '.' && (name[size - 2] | 0x20) == 'i' &&
         (name[size - 1] | 0x20) == 'n';
}

/// Locks a held file: false when another run holds the lock. A file system that gives no lock
/// is told on `err`, and the run goes on without.
bool lock(HeldFile& file, const std::string& name, TextStream& err) {
  int reason = 0;
  switch (file.lock(reason)) {
    case Lock::taken:
      return true;
    case Lock::busy:
      return false;
    case Lock::unsupported:
      err << "vantrel: " << console_text(name) << ": cannot be locked (" << reason_text(reason)
          << "); going on\n";
      return true;
  }
  return true;
}

/// Checks an output without creating or truncating anything: an existing file is opened for
/// writing and locked (unless `hold` is false), a missing one's directory examined. Devices,
/// FIFOs and sockets are opened once only, by the run: opening a FIFO twice would end its
/// reader's input.
bool check(const Output& output, const std::vector<const std::string*>& taken,
           CheckedOutput& checked, const TextStream& out, TextStream& err, Refusal& refusal,
           bool hold = true) {
  const std::string& name = output.name;
  if (clashes(name, taken)) return refused(refusal, kSameFile);
  // "vantrel x.in >x.out" would write the report over the console's text, and the console on.
  if (output.derived && is_console_file(name)) return refused(refusal, kConsoleFile);
  checked.console = console_file(name, out, err);
  if (checked.console != nullptr) {
    checked.kind = CheckedOutput::Kind::console;
    return true;
  }
  if (is_device(name)) {
    checked.kind = CheckedOutput::Kind::device;
    return true;
  }
  std::error_code code;
  const std::filesystem::file_status status = std::filesystem::status(native_path(name), code);
  if (std::filesystem::is_directory(status)) return refused(refusal, reason_text(EISDIR));
  if (std::filesystem::exists(status)) {
    if (named_like_deck(name)) return refused(refusal, kInputDeck);
    checked.kind = CheckedOutput::Kind::file;
    const int reason = checked.file.open_existing(name);
    if (reason != 0) return refused(refusal, reason_text(reason));
    if (!hold) {
      checked.file = HeldFile();
      return true;
    }
    refusal.busy = !lock(checked.file, name, err);
    return !refusal.busy;
  }
  // Missing, or not to be examined: creating it later tells why it cannot be.
  checked.kind = CheckedOutput::Kind::missing;
  checked.create_at = created_name(name);
  const int reason = creatable(checked.create_at);
  return reason == 0 || refused(refusal, reason_text(reason));
}

/// Creates and locks an output that was missing at its check.
bool create(const Output& output, CheckedOutput& checked, TextStream& err, Refusal& refusal) {
  if (checked.kind != CheckedOutput::Kind::missing) return true;
  checked.kind = CheckedOutput::Kind::file;
  int reason = checked.file.create(checked.create_at);
  if (reason == 0) {
    checked.created = true;
  } else if (reason == EEXIST) {
    // Made since the check, by another program: a file like any other.
    reason = checked.file.open_existing(checked.create_at);
  }
  if (reason != 0) return refused(refusal, reason_text(reason));
  if (lock(checked.file, output.name, err)) return true;
  // Another run opened it in between and writes it now: it is that run's.
  checked.created = false;
  refusal.busy = true;
  return false;
}

/// Hands a checked output to its stream: a file emptied, a device opened.
bool open_checked(const Output& output, CheckedOutput& checked, Refusal& refusal) {
  if (checked.kind == CheckedOutput::Kind::console) {
    output.stream.attach(checked.console, output.name);
    return true;
  }
  if (checked.kind == CheckedOutput::Kind::device) {
    return output.stream.open(output.name) ||
           refused(refusal, reason_text(output.stream.open_error()));
  }
  int reason = 0;
  std::FILE* file = checked.file.into_stream(reason);
  if (file == nullptr) return refused(refusal, reason_text(reason));
  output.stream.adopt(file, output.name);
  return true;
}

/// Removes what this run created for outputs it then refused.
void remove_created(CheckedOutput* checked, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (checked[i].created) checked[i].file.remove_created(checked[i].create_at);
    checked[i].created = false;
  }
}

Output trace_output(FileNames& names, TextStream& trace_file) {
  return {names.trace, messages::kForTrace, names.given < 5, trace_file};
}

/// The outputs opened at the start, in their order: the report, data and free-surface files,
/// then the tables when asked for.
std::vector<Output> opened_outputs(FileNames& names, Streams& streams) {
  std::vector<Output> outputs = {
      {names.report, messages::kForReport, names.given < 2, streams.report_file},
      {names.data, messages::kForData, names.given < 3, streams.data_file},
      {names.surface, messages::kForSurface, names.given < 4, streams.surface_file}};
  if (!names.results_table.empty()) {
    outputs.push_back(
        {names.results_table, messages::kForResultsTable, true, streams.results_table});
    outputs.push_back(
        {names.surfaces_table, messages::kForSurfacesTable, true, streams.surfaces_table});
  }
  if (!names.errors_table.empty()) {
    outputs.push_back({names.errors_table, messages::kForErrorsTable, true, streams.errors_table});
  }
  return outputs;
}

/// A header row of the names of `columns`, comma-separated.
template <class Columns>
void write_header_row(const Columns& columns, TextStream& table) {
  const char* separator = "";
  for (const char* column : columns) {
    table << separator << column;
    separator = ",";
  }
  table << '\n';
}

/// Takes a run record left under `name` by an earlier run away before this run writes
/// anything, so that no file of an unfinished run is taken for a finished one. The record is
/// written at the end, under a temporary name first (write_run_record).
bool clear_record(const std::string& name, const std::vector<const std::string*>& taken,
                  Refusal& refusal) {
  if (clashes(name, taken)) return refused(refusal, kSameFile);
  std::error_code code;
  const std::filesystem::path path = native_path(name);
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, code);
  if (std::filesystem::is_directory(status)) return refused(refusal, reason_text(EISDIR));
  // A link is removed itself, never the file it leads to.
  if (std::filesystem::exists(status) || std::filesystem::is_symlink(status)) {
    std::filesystem::remove(path, code);
    if (code) return refused(refusal, code.message());
  }
  return true;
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
  // The record's digest is of the whole file, also in a part that stops reading early; of a
  // pipe, of what was read.
  if (!names.record.empty()) {
    std::error_code code;
    const bool file =
        std::filesystem::is_regular_file(std::filesystem::status(native_path(names.input), code));
    streams.input_file.keep_digest(file);
  }
  return true;
}

namespace {

/// Checks the first `checks` outputs (the last of them only held when more than `opened`),
/// takes an earlier run's record away, then creates and opens the first `opened`: nothing is
/// created or emptied before every check passed. False, the refusal told, when one fails.
bool check_and_open(const std::vector<Output>& outputs, std::size_t opened, std::size_t checks,
                    bool hold_last, std::vector<CheckedOutput>& checked, FileNames& names,
                    Streams& streams) {
  std::vector<const std::string*> taken = {&names.input};
  Refusal refusal;
  std::size_t at = 0;
  auto fail = [&](const Output& output) {
    remove_created(checked.data(), opened);
    refuse(output, refusal, streams.out, streams.err);
    return false;
  };
  for (at = 0; at < checks; ++at) {
    const bool hold = at < opened || hold_last;
    if (!check(outputs[at], taken, checked[at], streams.out, streams.err, refusal, hold)) {
      return fail(outputs[at]);
    }
    taken.push_back(&outputs[at].name);
  }
  if (!names.record.empty() && !clear_record(names.record, taken, refusal)) {
    TextStream none;
    return fail({names.record, messages::kForRunRecord, true, none});
  }
  for (at = 0; at < opened; ++at) {
    if (!create(outputs[at], checked[at], streams.err, refusal)) return fail(outputs[at]);
  }
  // Devices first: no earlier run's file is emptied before every output is open.
  for (const bool devices : {true, false}) {
    for (at = 0; at < opened; ++at) {
      if ((checked[at].kind == CheckedOutput::Kind::device) != devices) continue;
      if (!open_checked(outputs[at], checked[at], refusal)) return fail(outputs[at]);
    }
  }
  if (!names.record.empty()) {
    for (at = 0; at < opened; ++at) outputs[at].stream.keep_digest();
  }
  return true;
}

}  // namespace

bool open_outputs(FileNames& names, Streams& streams, bool data_header, TraceCheck trace) {
  std::vector<Output> outputs = opened_outputs(names, streams);
  const std::size_t opened = outputs.size();  // the trace is opened when tracing is switched on
  outputs.push_back(trace_output(names, streams.trace_file));
  const std::size_t checks = trace == TraceCheck::none ? opened : opened + 1;
  std::vector<CheckedOutput> checked(opened + 1);
  if (!check_and_open(outputs, opened, checks, trace == TraceCheck::hold, checked, names,
                      streams)) {
    return false;
  }
  if (data_header) {
    streams.data_file << messages::kDataHeader;
    if (!names.results_table.empty()) {
      write_header_row(results_table_columns, streams.results_table);
      write_header_row(surfaces_table_columns, streams.surfaces_table);
    }
    if (!names.errors_table.empty()) write_header_row(errors_table_columns, streams.errors_table);
  }
  if (trace == TraceCheck::hold) {
    names.trace_checked = std::make_shared<CheckedOutput>(std::move(checked[opened]));
  }
  return true;
}

bool open_find_tables(FileNames& names, Streams& streams) {
  const std::vector<Output> outputs = {
      {names.find_table, messages::kForFindTable, true, streams.find_table},
      {names.samples_table, messages::kForSamplesTable, true, streams.samples_table}};
  std::vector<CheckedOutput> checked(outputs.size());
  return check_and_open(outputs, outputs.size(), outputs.size(), false, checked, names, streams);
}

bool open_trace_file(FileNames& names, TextStream& trace_file, TextStream& out, TextStream& err,
                     bool write_header) {
  const Output output = trace_output(names, trace_file);
  std::shared_ptr<CheckedOutput> checked = std::move(names.trace_checked);
  Refusal refusal;
  bool opened = true;
  if (checked == nullptr) {
    checked = std::make_shared<CheckedOutput>();
    std::vector<const std::string*> taken = {&names.input, &names.report, &names.data,
                                             &names.surface};
    if (!names.results_table.empty()) {
      taken.insert(taken.end(), {&names.results_table, &names.surfaces_table, &names.record});
    }
    if (!names.errors_table.empty()) taken.push_back(&names.errors_table);
    opened = check(output, taken, *checked, out, err, refusal);
  }
  opened =
      opened && create(output, *checked, err, refusal) && open_checked(output, *checked, refusal);
  if (!opened) {
    remove_created(checked.get(), 1);
    refuse(output, refusal, out, err);
    return false;
  }
  if (!names.record.empty()) trace_file.keep_digest();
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
                 {streams.trace_file, messages::kForTrace},
                 {streams.results_table, messages::kForResultsTable},
                 {streams.surfaces_table, messages::kForSurfacesTable}};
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
    err << "vantrel: " << name << ":" << warning.line << ": " << warning.text() << "\n";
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
  streams.results_table.flush();
  streams.surfaces_table.flush();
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
  streams.input_file.read_rest();
  streams.input_file.close();
  streams.trace_file.close();
  streams.surface_file.close();
  streams.results_table.close();
  streams.surfaces_table.close();
  return report_write_failure(streams) || !read_to_end ? 1 : 0;
}

}  // namespace vantrel
