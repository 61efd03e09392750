// Text output to a file, a console stream or memory, with the program's number format.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "streams/number_format.h"

namespace vantrel {

/// Everything that the streams of one input set wrote, in the order it was written: the unit in
/// which a worker hands a set's output to the writer. Checkpoints mark where the sequential
/// driver looks for write failures.
struct CaptureLog {
  struct Chunk {
    int stream;  // the capturing stream's id; checkpoint for a checkpoint
    std::string text;
  };
  static constexpr int checkpoint = -1;
  std::vector<Chunk> chunks;

  void append(int stream, const char* data, std::size_t size) {
    if (!chunks.empty() && chunks.back().stream == stream) {
      chunks.back().text.append(data, size);
    } else {
      chunks.push_back({stream, std::string(data, size)});
    }
  }
  void mark_checkpoint() { chunks.push_back({checkpoint, std::string()}); }
};

/// An output text stream. Unopened until open(), attach() or capture(); writes to an unopened
/// stream are dropped. Write and flush errors are remembered, never thrown.
class TextStream {
 public:
  TextStream() = default;
  ~TextStream();
  TextStream(const TextStream&) = delete;
  TextStream& operator=(const TextStream&) = delete;

  /// Creates or truncates the file `path` for writing; false when it cannot be opened.
  bool open(const std::string& path);
  /// Writes to a console stream that this object does not own.
  void attach(std::FILE* console);
  /// Keeps everything written in memory (see text()).
  void capture();
  /// Appends everything written to `log` under the id `stream`, so that several streams keep
  /// their relative order.
  void capture_into(CaptureLog* log, int stream);
  /// Flushes and closes an opened file; false when the file could not be completely written.
  bool close();

  bool is_open() const { return file_ != nullptr || capturing_ || log_ != nullptr; }
  /// True once a write, flush or close of this stream has failed.
  bool failed() const { return failed_; }
  const std::string& name() const { return name_; }
  const std::string& text() const { return captured_; }

  /// Significant digits of real numbers; at most 15 are ever written.
  void set_precision(int precision) { precision_ = precision; }
  int precision() const { return precision_; }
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

  std::FILE* file_ = nullptr;
  bool owned_ = false;
  bool capturing_ = false;
  bool failed_ = false;
  bool unit_buffered_ = false;
  int precision_ = 6;
  TextStream* tie_ = nullptr;
  CaptureLog* log_ = nullptr;
  int log_stream_ = 0;
  std::string name_;
  std::string captured_;
};

}  // namespace vantrel
