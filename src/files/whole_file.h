// Files that are written whole or not at all: the run record, and the files of a join.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vantrel {

/// The temporary name that `path` is written under before it is renamed: beside it, so that
/// the rename stays within one file system.
std::string temporary_name(const std::string& path);

/// Creates the temporary file of `path` afresh (a file or link left there is removed first,
/// never followed); nullptr and the system's reason when it cannot.
std::FILE* create_temporary(const std::string& path, int& reason);

/// Closes a temporary file written to its end and gives it its final name `path`, replacing a
/// file there; 0 or the system's reason, the temporary file removed then.
int rename_into_place(std::FILE* file, const std::string& path);

/// Writes `text` to `path` through its temporary file: a reader finds the old file, no file,
/// or the whole new text, never a part of it. 0 or the system's reason.
int write_whole_file(const std::string& path, std::string_view text);

}  // namespace vantrel
