/*
 * Owns one write descriptor and takes it from opening or creation through locking to its end:
 * emptied and handed to a stream, or closed, with the file removed if need be. Helpers of the same
 * names in both platform branches let the class methods be written once. Contents stay untouched
 * until into_stream, so a caller can check several outputs before emptying one. lock and
 * into_stream need an open descriptor.
 */
#include "files/held_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "streams/native_names.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vantrel {

HeldFile& HeldFile::operator=(HeldFile&& other) noexcept {
  if (this != &other) {
    // The file held so far is given up first, and its lock with it; the source then drops to -1 so
    // that only one object closes the descriptor.
    close();
    descriptor_ = other.descriptor_;
    other.descriptor_ = -1;
  }
  return *this;
}

namespace {

#ifdef _WIN32

// The CRT's descriptors: they set errno as fopen does, so the reasons read the same.
int open_descriptor(const std::string& path, int flags) {
  return _wsopen(widened(path).c_str(), flags | _O_WRONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO,
                 _S_IREAD | _S_IWRITE);
}
constexpr int kCreate = _O_CREAT | _O_EXCL;
int empty(int descriptor) {
  return _chsize(descriptor, 0);
}
std::FILE* stream_on(int descriptor) {
  return _fdopen(descriptor, "wb");
}
void close_descriptor(int descriptor) {
  _close(descriptor);
}
Lock lock_descriptor(int descriptor, int& reason) {
  OVERLAPPED place = {};
  place.Offset = 0xFFFFFFFE;  // the last bytes of the largest offset the system takes
  place.OffsetHigh = 0x7FFFFFFF;
  if (LockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)),
                 LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &place)) {
    return Lock::taken;
  }
  const DWORD error = GetLastError();
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return Lock::busy;
  // The caller turns the reason into errno text, so an errno value stands in for the Windows error
  // code.
  reason = ENOLCK;
  return Lock::unsupported;
}

#else

int open_descriptor(const std::string& path, int flags) {
  return open(path.c_str(), flags | O_WRONLY | O_CLOEXEC | O_NOCTTY, 0666);
}
constexpr int kCreate = O_CREAT | O_EXCL;
int empty(int descriptor) {
  return ftruncate(descriptor, 0);
}
std::FILE* stream_on(int descriptor) {
  return fdopen(descriptor, "wb");
}
void close_descriptor(int descriptor) {
  ::close(descriptor);
}
Lock lock_descriptor(int descriptor, int& reason) {
  // The lock belongs to this opening of the file, so a second opening finds it busy even within
  // the same process.
  if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) return Lock::taken;
  if (errno == EWOULDBLOCK) return Lock::busy;
  reason = errno;  // ENOLCK, EOPNOTSUPP: some network file systems
  return Lock::unsupported;
}

#endif

}  // namespace

int HeldFile::open_existing(const std::string& path) {
  close();
  descriptor_ = open_descriptor(path, 0);
  return descriptor_ >= 0 ? 0 : errno;
}

int HeldFile::create(const std::string& path) {
  close();
  descriptor_ = open_descriptor(path, kCreate);
  return descriptor_ >= 0 ? 0 : errno;
}

Lock HeldFile::lock(int& reason) {
  return lock_descriptor(descriptor_, reason);
}

std::FILE* HeldFile::into_stream(int& reason) {
  // On failure the descriptor stays here for the destructor or remove_created to close; if only
  // the stream could not be made, the file is already empty.
  std::FILE* file = empty(descriptor_) == 0 ? stream_on(descriptor_) : nullptr;
  if (file == nullptr) {
    reason = errno;
    return nullptr;
  }
  // The stream owns the descriptor now; kept here, it would be closed a second time by the
  // destructor.
  descriptor_ = -1;
  return file;
}

void HeldFile::remove_created(const std::string& path) {
#ifdef _WIN32
  close();  // Windows removes no open file
#endif
  // Elsewhere removed while locked, so that no other run takes it up in between.
  std::error_code ignored;
  std::filesystem::remove(native_path(path), ignored);
  close();
}

void HeldFile::close() {
  if (descriptor_ >= 0) close_descriptor(descriptor_);
  descriptor_ = -1;
}

#ifdef _WIN32

int creatable(const std::string& path) {
  const std::filesystem::path directory = native_path(path).parent_path();
  if (directory.empty()) return 0;
  const DWORD attributes = GetFileAttributesW(directory.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ENOENT;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : ENOENT;
}

#else

int creatable(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // A bare name such as run.out has an empty parent and would be created in the current directory,
  // which stat needs as ".".
  const std::string directory = parent.empty() ? "." : parent.string();
  struct stat status;
  if (stat(directory.c_str(), &status) != 0) return errno;
  if (!S_ISDIR(status.st_mode)) return ENOTDIR;
  // A new entry needs both write and search permission on the directory, tested for the effective
  // user as open does.
  return faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

#endif

}  // namespace vantrel
