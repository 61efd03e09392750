// File names and console text as the system takes them: the program holds names in UTF-8,
// Windows takes them wide, and its console shows text in its own code page.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace vantrel {

/// std::fopen of the file `name` with `mode` ("rb", "wb", "ab", ...).
std::FILE* open_file(const std::string& name, const char* mode);

/// `name` as a path of the file system library.
std::filesystem::path native_path(const std::string& name);

/// True when `name` is an existing directory.
bool is_directory(const std::string& name);

/// `text` as the console shows it: on Windows converted from UTF-8 to the console's code page
/// (the ANSI code page when there is no console), elsewhere unchanged.
std::string console_text(const std::string& text);

#ifdef _WIN32
/// UTF-8 to UTF-16, and back.
std::wstring widened(const std::string& utf8);
std::string utf8(const std::wstring& wide);
#endif

}  // namespace vantrel
