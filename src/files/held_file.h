// An output file held open for writing from the check at the start of a run to its end, with
// an advisory lock that tells other runs it is being written.
#pragma once

#include <cstdio>
#include <string>

namespace vantrel {

enum class Lock {
  taken,
  busy,         // another run holds it
  unsupported,  // the file system gives none: the run goes on without
};

class HeldFile {
 public:
  HeldFile() = default;
  ~HeldFile() { close(); }
  HeldFile(HeldFile&& other) noexcept : descriptor_(other.descriptor_) { other.descriptor_ = -1; }
  HeldFile& operator=(HeldFile&& other) noexcept;
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  /// Opens the existing file `path` for writing, neither truncating nor appending, so that a
  /// file only open to appends refuses as the run's writes would; 0 or the system's reason (an
  /// errno value).
  int open_existing(const std::string& path);
  /// Creates the file `path`, never through a link and never one that exists (EEXIST).
  int create(const std::string& path);
  /// Takes an exclusive lock without waiting. POSIX: flock on the descriptor, so it ends with
  /// the process however it ends. Windows: a byte range far past the end, which no reader or
  /// writer of the file's bytes meets. With `unsupported`, `reason` says why.
  Lock lock(int& reason);
  /// Empties the file and hands it, with its lock, to a stream for writing; nullptr (and the
  /// reason) when that fails.
  std::FILE* into_stream(int& reason);
  /// Closes and removes the file that create() made at `path`.
  void remove_created(const std::string& path);
  bool is_open() const { return descriptor_ >= 0; }

 private:
  void close();

  int descriptor_ = -1;
};

/// Whether a file that does not exist could be created at `path`, found without creating it:
/// its directory must exist (and, where the system tells, take new files). 0 or the reason.
int creatable(const std::string& path);

}  // namespace vantrel
