// Character source of the input reader: a file read in chunks, or a text held in memory.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "streams/byte_order_mark.h"
#include "streams/sha256.h"

namespace vantrel {

/// Where the input's bytes come from: an opened file, or whatever else gives bytes in order.
class InputSource {
 public:
  virtual ~InputSource() = default;
  /// Reads up to `size` bytes into `data` and returns how many; 0 at the end of the input, and
  /// also after a read error, whose system error number then goes to `error`.
  virtual std::size_t read(char* data, std::size_t size, int& error) = 0;
};

/// What the reader found in the input that the run should tell at its end.
struct InputWarning {
  enum Kind { setting_unreadable, comment_runs_on };
  Kind kind;
  long long line;
  int detail;  // setting_unreadable: the setting's letter; comment_runs_on: the items taken

  /// What the warning says, as the run tells it and --check shows it.
  std::string text() const;
};

/// Reads the input one character at a time and keeps the stream's conditions: end of file
/// (met while looking for a character), failed (left by an unreadable setting value) and a
/// read error, which ends the input like its end but is never cleared. Only the current chunk
/// is held, so an input of any size streams.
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
  /// Reads from `source`, named `name` in messages; a byte-order mark is skipped as by open().
  void open(std::unique_ptr<InputSource> source, const std::string& name);
  int open_error() const { return open_error_; }
  /// True when the opened file starts with a UTF-16 byte-order mark: text the reader cannot read.
  bool utf16() const { return start_ == TextStart::utf16; }
  /// True when the opened file starts with the UTF-8 byte-order mark, which is skipped.
  bool utf8_mark() const { return start_ == TextStart::utf8_mark; }
  /// Feeds every byte read to a SHA-256, from the first (called right after open, before
  /// anything is taken); kept after close(). With `whole`, read_rest() reads to the end.
  void keep_digest(bool whole);
  const Sha256* digest() const { return digest_.get(); }
  /// With a digest of the whole input, reads what is left into it, giving no more characters:
  /// a part of a run that stops reading early still has the digest of the whole file.
  void read_rest();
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
  /// Clears the end-of-file and failed conditions; a read error stays.
  void clear() { eof_ = failed_ = false; }
  /// The system's error number of a read that failed, or 0.
  int read_error() const { return read_error_; }

  const std::string& name() const { return name_; }
  /// The line of the next character, from 1. A line ends at a line feed, a carriage return
  /// and line feed, or a carriage return alone, as editors show it.
  long long line();
  void warn(InputWarning warning) { warnings_.push_back(warning); }
  const std::vector<InputWarning>& warnings() const { return warnings_; }

 private:
  bool refill();
  /// Counts the line ends of the chunk up to `to`.
  void count_lines(std::size_t to);

  std::unique_ptr<InputSource> source_;
  std::string name_;
  TextStart start_ = TextStart::plain;
  int open_error_ = 0;
  int read_error_ = 0;
  std::string buffer_;
  std::size_t pos_ = 0;
  std::size_t size_ = 0;
  bool eof_ = false;
  bool failed_ = false;
  long long line_ends_ = 0;  // before `counted_`, in this chunk and the earlier ones
  std::size_t counted_ = 0;
  bool after_cr_ = false;  // the byte before `counted_` is a carriage return
  std::vector<InputWarning> warnings_;
  std::unique_ptr<Sha256> digest_;
  bool digest_whole_ = false;
};

}  // namespace vantrel
