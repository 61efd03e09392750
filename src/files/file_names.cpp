#include "files/file_names.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "streams/native_names.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace vantrel {
namespace {

namespace fs = std::filesystem;

/// The absolute path that `name` leads to, its links followed as far as they go; for a name
/// that cannot be examined, its absolute form.
fs::path link_end(const std::string& name) {
  std::error_code error;
  fs::path path = fs::absolute(native_path(name), error);
  for (int links = 0; links < 40 && fs::is_symlink(fs::symlink_status(path, error)); ++links) {
    const fs::path target = fs::read_symlink(path, error);
    if (error) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  const fs::path canonical = fs::weakly_canonical(path, error);
  return (error ? path : canonical).lexically_normal();
}

}  // namespace

std::string derived_name(const std::string& input, const std::string& extension) {
  std::size_t drive = input.size() >= 2 && input[1] == ':' ? 2 : 0;
  std::size_t slash = input.find_last_of("/\\");
  std::size_t directory_end = slash == std::string::npos || slash < drive ? drive : slash + 1;
  std::size_t dot = input.find_last_of('.');
  std::size_t stem_end = dot == std::string::npos || dot < directory_end ? input.size() : dot;
  return input.substr(0, stem_end) + "." + extension;
}

FileNames choose_file_names(const std::vector<std::string>& args) {
  FileNames names;
  names.input = args.empty() ? "Vantrel.in" : args[0];
  auto pick = [&](std::size_t position, const char* extension) {
    return args.size() > position ? args[position] : derived_name(names.input, extension);
  };
  names.report = pick(1, "out");
  names.data = pick(2, "dat");
  names.surface = pick(3, "fs");
  names.trace = pick(4, "trc");
  names.given = std::min<std::size_t>(args.size(), 5);
  return names;
}

void name_tables(FileNames& names) {
  names.results_table = derived_name(names.report, "csv");
  names.surfaces_table = derived_name(names.report, "surfaces.csv");
  names.record = derived_name(names.report, "run.json");
}

std::string created_name(const std::string& name) {
  std::error_code error;
  if (!fs::is_symlink(fs::symlink_status(native_path(name), error))) return name;
  return link_end(name).u8string();
}

#ifndef _WIN32  // Windows: same_file_windows.cpp
bool same_file(const std::string& a, const std::string& b) {
  std::error_code error;
  const fs::file_status status_a = fs::status(a, error);
  const fs::file_status status_b = fs::status(b, error);
  if (fs::exists(status_a) && fs::exists(status_b)) {
    // Only a regular file is destroyed by writing it twice; a device, FIFO or socket is not.
    if (!fs::is_regular_file(status_a) || !fs::is_regular_file(status_b)) return false;
    const bool same = fs::equivalent(a, b, error);
    if (!error) return same;
  }
  // Names that cannot be examined, or that do not exist yet, are the same file when they lead
  // to the same path; a dangling link leads to the file that opening it creates.
  return link_end(a) == link_end(b);
}

bool is_device(const std::string& name) {
  std::error_code error;
  const fs::file_status status = fs::status(name, error);
  return fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status);
}

bool is_console_file(const std::string& name) {
  struct stat file;
  if (stat(name.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return false;
  for (int descriptor : {1, 2}) {
    struct stat console;
    if (fstat(descriptor, &console) == 0 && console.st_dev == file.st_dev &&
        console.st_ino == file.st_ino) {
      return true;
    }
  }
  return false;
}
#endif

}  // namespace vantrel
