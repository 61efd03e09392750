// Text output to a file, a console stream or memory, with the program's number format.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "streams/number_format.h"
#include "streams/sha256.h"

namespace vantrel {

/// Where a capturing stream's text goes instead of a file: the scheduler's capture log.
class TextSink {
 public:
  virtual void append(const char* data, std::size_t size) = 0;
  /// Told of each flush of the stream, which a sink that stands for a file may keep.
  virtual void flushed() {}

 protected:
  ~TextSink() = default;
};

/// An output text stream. Unopened until open(), attach() or capture(); writes to an unopened
/// stream are dropped. Write and flush errors are remembered, never thrown.
class TextStream {
 public:
  TextStream() = default;
  ~TextStream();
  TextStream(const TextStream&) = delete;
  TextStream& operator=(const TextStream&) = delete;

  /// Creates or truncates the file `path` for writing; false when it cannot be opened, the
  /// system's reason then in open_error().
  bool open(const std::string& path);
  int open_error() const { return open_error_; }
  /// Writes to `file`, opened elsewhere for the file `path`, and closes it as an opened file.
  void adopt(std::FILE* file, const std::string& path);
  /// Writes to a console stream that this object does not own; `name` is the one messages give.
  void attach(std::FILE* console, const std::string& name = std::string());
  /// The console stream this one writes to, or nullptr.
  std::FILE* console() const { return owned_ ? nullptr : file_; }
  /// Keeps everything written in memory (see text()).
  void capture();
  /// Hands everything written to `sink`; several streams may share one sink's order.
  void capture_into(TextSink* sink);
  /// Flushes and closes an opened file; false when the file could not be completely written.
  bool close();

  /// True once a write, flush or close of this stream has failed.
  bool failed() const { return failed_; }
  /// The system's error number of the first failure, or 0 when it gave none.
  int error() const { return error_; }
  const std::string& name() const { return name_; }
  const std::string& text() const { return captured_; }

  /// Significant digits of real numbers; at most 15 are ever written.
  void set_precision(int precision) { precision_ = precision; }
  int precision() const { return precision_; }
  /// Hands a copy of every byte written from now on to `copy` too (nullptr: none), wherever
  /// the stream writes.
  void copy_into(TextSink* copy) { copy_ = copy; }
  /// Feeds every byte written to the file or console from now on to a SHA-256, which counts
  /// them too: the digest of what the run wrote, without reading the file again.
  void keep_digest() { digest_ = std::make_unique<Sha256>(); }
  /// The digest kept, or nullptr.
  const Sha256* digest() const { return digest_.get(); }
  /// Flushes `other` before each write to this stream.
  void tie(TextStream* other) { tie_ = other; }
  /// Flushes after every write.
  void set_unit_buffered(bool on) { unit_buffered_ = on; }

  TextStream& operator<<(std::string_view text);
  TextStream& operator<<(const char* text) { return *this << std::string_view(text); }
  TextStream& operator<<(char c) { return *this << std::string_view(&c, 1); }
  TextStream& operator<<(double value);
  TextStream& operator<<(int value) { return *this << static_cast<long long>(value); }
  TextStream& operator<<(long long value);

  /// Writes a line feed and flushes: the end of every line the program keeps up to date on disk.
  TextStream& line_feed() {
    *this << '\n';
    flush();
    return *this;
  }
  void flush();

 private:
  void write(const char* data, std::size_t size);
  void fail();

  std::FILE* file_ = nullptr;
  bool owned_ = false;
  bool capturing_ = false;
  bool failed_ = false;
  bool unit_buffered_ = false;
  int precision_ = 6;
  TextStream* tie_ = nullptr;
  TextSink* sink_ = nullptr;
  TextSink* copy_ = nullptr;
  std::unique_ptr<Sha256> digest_;
  int open_error_ = 0;
  int error_ = 0;
  std::string name_;
  std::string captured_;
};

}  // namespace vantrel
