/*
 * Passes UTF-8 names and text to the system in the form it takes. On Windows, names are widened to
 * UTF-16 for the wide calls, and console text takes the same step before it is narrowed to the
 * console's code page. Elsewhere the bytes go through unchanged.
 */
#include "streams/native_names.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace vantrel {

std::filesystem::path native_path(const std::string& name) {
  return std::filesystem::u8path(name);  // on POSIX systems the bytes as they are
}

#ifdef _WIN32

std::wstring widened(const std::string& utf8) {
  // The first call only measures and the second fills. The length passed excludes the terminating
  // zero, so none ends up in the result; empty input measures 0 and gives an empty string.
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  if (size > 0) {
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], size);
  }
  return wide;
}

namespace {
std::string narrowed(const std::wstring& wide, UINT code_page) {
  const int length = static_cast<int>(wide.size());
  const int size =
      WideCharToMultiByte(code_page, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  if (size > 0) {
    WideCharToMultiByte(code_page, 0, wide.data(), length, &text[0], size, nullptr, nullptr);
  }
  return text;
}
}  // namespace

std::string utf8(const std::wstring& wide) {
  return narrowed(wide, CP_UTF8);
}

std::FILE* open_file(const std::string& name, const char* mode) {
  return _wfopen(widened(name).c_str(), widened(mode).c_str());
}

bool is_directory(const std::string& name) {
  const DWORD attributes = GetFileAttributesW(widened(name).c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing name would pass
  // as a directory.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string console_text(const std::string& text) {
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return text;
  UINT code_page = GetConsoleOutputCP();
  if (code_page == 0) code_page = GetACP();
  // In code page 850, for example, the UTF-8 bytes C3 A9 become U+00E9 and then the single byte
  // 82.
  return code_page == CP_UTF8 ? text : narrowed(widened(text), code_page);
}

#else

std::FILE* open_file(const std::string& name, const char* mode) {
  return std::fopen(name.c_str(), mode);
}

bool is_directory(const std::string& name) {
  struct stat status;
  // status is filled only when stat succeeds, so the order of the tests matters.
  return stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string console_text(const std::string& text) {
  return text;
}

#endif

}  // namespace vantrel
