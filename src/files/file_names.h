// Names of the program's files: taken from the command line or derived from the input name.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vantrel {

struct CheckedOutput;

struct FileNames {
  std::string input, report, data, surface, trace;
  /// With --tables, derived from the report's name without its extension (NAME): the results
  /// table NAME.csv, the free-surface table NAME.surfaces.csv and the run record
  /// NAME.run.json; empty without.
  std::string results_table, surfaces_table, record;
  /// With --find, derived from the input's name: the find table NAME.find.csv and the
  /// samples table NAME.samples.csv.
  std::string find_table, samples_table;
  /// With --error-estimate, derived from the report's name as the tables are: the errors
  /// table NAME.errors.csv.
  std::string errors_table;
  std::size_t given = 0;  // names taken from the command line, by position; the rest derived
  /// The trace file as checked with the other outputs at the start, held (and locked) until
  /// tracing is switched on; empty when it was not checked then.
  std::shared_ptr<CheckedOutput> trace_checked;
};

/// The input name with its extension replaced by `extension`: drive ("X:"), directory (up to the
/// last "/" or "\"), base name, ".", extension. A name without extension gains one.
std::string derived_name(const std::string& input, const std::string& extension);

/// Names from the arguments after the program name, by position (input, report, data, free
/// surface, trace; later ones ignored); missing ones are derived, and no argument at all means
/// "Vantrel.in".
FileNames choose_file_names(const std::vector<std::string>& args);

/// Names the tables and the run record after the report (FileNames::results_table).
void name_tables(FileNames& names);

/// True when both names designate the same regular file: an existing one (also through links),
/// or the same path that is yet to be created. Devices, FIFOs and sockets are never the same
/// file, since writing them twice destroys nothing.
bool same_file(const std::string& a, const std::string& b);

/// True when `name` is a device, FIFO or socket: neither a file nor a directory.
bool is_device(const std::string& name);

/// Where opening `name` for writing creates a file when none is there: `name` itself, or the
/// end of its chain of links.
std::string created_name(const std::string& name);

/// True when `name` is the regular file that standard output or standard error is written to.
bool is_console_file(const std::string& name);

}  // namespace vantrel
