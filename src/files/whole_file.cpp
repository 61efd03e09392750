/*
 * Contents go to a temporary file, which takes the target's name only once flushing and closing
 * have succeeded. create_temporary hands its caller an open stream, which must end in
 * rename_into_place or, as write_whole_file does after a short write, be closed and its file
 * removed. Failures travel as error numbers, with 0 for success.
 */
#include "files/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "files/held_file.h"
#include "streams/native_names.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace vantrel {

std::string temporary_name(const std::string& path) {
  return path + ".tmp";
}

std::FILE* create_temporary(const std::string& path, int& reason) {
  const std::string temporary = temporary_name(path);
  std::error_code code;
  const std::filesystem::path native = native_path(temporary);
  // Looks at the link itself, not its target, so a link that points nowhere is found and removed
  // too.
  const std::filesystem::file_status status = std::filesystem::symlink_status(native, code);
  if (std::filesystem::exists(status) || std::filesystem::is_symlink(status)) {
    std::filesystem::remove(native, code);
  }
  HeldFile file;
  reason = file.create(temporary);
  return reason == 0 ? file.into_stream(reason) : nullptr;
}

int rename_into_place(std::FILE* file, const std::string& path) {
  const std::string temporary = temporary_name(path);
  int reason = 0;
  // Cleared so that an older error is not reported as this one; EIO stands in when a failure sets
  // no errno.
  errno = 0;
  if (std::fflush(file) != 0) reason = errno != 0 ? errno : EIO;
#ifndef _WIN32
  // On disk before it has its name: a crash leaves the old record or the new, whole.
  if (reason == 0 && fsync(fileno(file)) != 0 && errno != EINVAL) reason = errno;
#endif
  // Closes even after a failed flush, but the first failure's reason is kept.
  if (std::fclose(file) != 0 && reason == 0) reason = errno != 0 ? errno : EIO;
  std::error_code code;
  if (reason == 0) {
#ifdef _WIN32
    std::filesystem::remove(native_path(path), code);  // Windows renames onto no file
#endif
    std::filesystem::rename(native_path(temporary), native_path(path), code);
    // The rename has overwritten any error from the removal above, so a missing old file does not
    // count as a failure.
    reason = code.value();
  }
  if (reason != 0) std::filesystem::remove(native_path(temporary), code);
  return reason;
}

int write_whole_file(const std::string& path, std::string_view text) {
  int reason = 0;
  std::FILE* file = create_temporary(path, reason);
  if (file == nullptr) return reason;
  errno = 0;
  // Empty text passes, 0 written of 0 asked, and gives an empty file.
  if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
    // Saved before the close and removal, which may change errno.
    reason = errno != 0 ? errno : EIO;
    std::fclose(file);
    std::error_code code;
    std::filesystem::remove(native_path(temporary_name(path)), code);
    return reason;
  }
  return rename_into_place(file, path);
}

}  // namespace vantrel
