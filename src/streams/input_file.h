// Character source of the input reader: a file read in chunks, or a text held in memory.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "streams/byte_order_mark.h"

namespace vantrel {

/// Reads the input one character at a time and keeps the stream's conditions: end of file
/// (met while looking for a character) and failed (left by an unreadable setting value). Only
/// the current chunk is held, so an input of any size streams.
class InputFile {
 public:
  static constexpr int end = -1;

  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  /// Opens `path` for reading; false when it is missing, unreadable or a directory, the
  /// system's reason then in open_error(). A UTF-8 byte-order mark at the start is skipped.
  bool open(const std::string& path);
  int open_error() const { return open_error_; }
  /// True when the opened file starts with a UTF-16 byte-order mark: text the reader cannot read.
  bool utf16() const { return start_ == TextStart::utf16; }
  /// Reads from `text` instead of a file.
  void open_text(std::string text);
  void close();

  /// The next character without taking it, or `end`; at the end of the input this sets the
  /// end-of-file condition. In the failed state no character can be had.
  int peek() {
    if (failed_) return end;
    if (pos_ == size_ && !refill()) {
      eof_ = true;
      return end;
    }
    return static_cast<unsigned char>(buffer_[pos_]);
  }
  /// Takes the character that peek() returned; call only after peek() gave a character.
  void take() { ++pos_; }

  bool eof() const { return eof_; }
  bool failed() const { return failed_; }
  void set_failed() { failed_ = true; }
  /// Clears every error condition.
  void clear() { eof_ = failed_ = false; }

 private:
  bool refill();

  std::FILE* file_ = nullptr;
  bool from_text_ = false;
  TextStart start_ = TextStart::plain;
  int open_error_ = 0;
  std::string buffer_;
  std::size_t pos_ = 0;
  std::size_t size_ = 0;
  bool eof_ = false;
  bool failed_ = false;
};

}  // namespace vantrel
