// same_file with the file system semantics of Windows: names that differ in letter case or in
// "/" against "\" designate one file, and devices (NUL, CON, COM1, pipes, ...) are never "the
// same file" as anything, since writing to one twice destroys nothing.
#ifdef _WIN32

#include <windows.h>

#include <string>

#include "files/file_names.h"
#include "streams/native_names.h"

namespace vantrel {
namespace {

/// The absolute name as the system resolves it: "/" becomes "\", "." and ".." and the drive's
/// current directory are applied, trailing dots and blanks dropped, and reserved device names
/// become "\\.\NAME".
std::wstring full_path(const std::wstring& name) {
  DWORD size = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (size == 0) return name;
  std::wstring full(size, L'\0');
  DWORD length = GetFullPathNameW(name.c_str(), size, &full[0], nullptr);
  if (length == 0 || length >= size) return name;
  full.resize(length);
  return full;
}

bool same_text(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

/// Volume and file index of an existing file or directory on a disk: one per file, whatever
/// name (letter case, short name, hard link, mapped drive) reaches it.
struct FileId {
  DWORD volume = 0, high = 0, low = 0;
  bool operator==(const FileId& other) const {
    return volume == other.volume && high == other.high && low == other.low;
  }
};

bool file_id(const std::wstring& full, FileId& id) {
  // No access rights asked, every sharing mode allowed: this opens what any reader could.
  HANDLE handle =
      CreateFileW(full.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  bool known = GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info);
  CloseHandle(handle);
  if (!known) return false;
  id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  return true;
}

/// A name in the device namespace that names no file: "\\.\NUL", "\\.\COM1", a pipe, a volume
/// itself; but "\\.\C:\dir\file" and "\\.\Volume{...}\file" are files. Decided from the name
/// alone: opening a pipe to look would connect to it.
bool device_path(const std::wstring& full) {
  if (full.rfind(L"\\\\.\\", 0) != 0) return false;
  const std::size_t slash = full.find(L'\\', 4);
  if (slash == std::wstring::npos) return true;
  const std::wstring volume = full.substr(4, slash - 4);
  const bool drive = volume.size() == 2 && volume[1] == L':';
  return !drive && volume.rfind(L"Volume{", 0) != 0;
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
  const std::wstring full_a = full_path(widened(a)), full_b = full_path(widened(b));
  if (device_path(full_a) || device_path(full_b)) return false;
  FileId id_a, id_b;
  if (file_id(full_a, id_a) && file_id(full_b, id_b)) return id_a == id_b;
  // A file not created yet: the same name in the same directory.
  const std::size_t slash_a = full_a.find_last_of(L'\\'), slash_b = full_b.find_last_of(L'\\');
  if (slash_a == std::wstring::npos || slash_b == std::wstring::npos) {
    return same_text(full_a, full_b);
  }
  if (!same_text(full_a.substr(slash_a + 1), full_b.substr(slash_b + 1))) return false;
  const std::wstring directory_a = full_a.substr(0, slash_a + 1);
  const std::wstring directory_b = full_b.substr(0, slash_b + 1);
  if (file_id(directory_a, id_a) && file_id(directory_b, id_b)) return id_a == id_b;
  return same_text(directory_a, directory_b);
}

bool is_device(const std::string& name) {
  return device_path(full_path(widened(name)));
}

bool is_console_file(const std::string& name) {
  FileId file;
  if (!file_id(full_path(widened(name)), file)) return false;
  for (DWORD stream : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE handle = GetStdHandle(stream);
    BY_HANDLE_FILE_INFORMATION info;
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE &&
        GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
        FileId{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow} == file) {
      return true;
    }
  }
  return false;
}

}  // namespace vantrel

#endif  // _WIN32
