/*
 * Sends text to one target at a time: a sink, memory or a file. Each call that sets a target
 * closes the previous one first, and every operator ends in write(), which picks the target. After
 * a failure, writes are dropped until open(), adopt() or attach() clears the state.
 */
#include "streams/text_stream.h"

#include <cerrno>
#include <charconv>

#include "streams/native_names.h"
#include "streams/number_format.h"

namespace vantrel {

TextStream::~TextStream() {
  close();
}

bool TextStream::open(const std::string& path) {
  close();
  name_ = path;
  failed_ = false;
  error_ = 0;
  // Binary: lines end in a line feed alone on every system, so the files are the same bytes.
  errno = 0;
  file_ = open_file(path, "wb");
  owned_ = file_ != nullptr;
  open_error_ = file_ != nullptr ? 0 : errno;
  return file_ != nullptr;
}

void TextStream::adopt(std::FILE* file, const std::string& path) {
  attach(file, path);
  // Must follow attach(), which clears it; close() then uses fclose instead of a mere flush.
  owned_ = true;
  open_error_ = 0;
}

void TextStream::attach(std::FILE* console, const std::string& name) {
  close();
  name_ = name;
  failed_ = false;
  file_ = console;
  owned_ = false;
}

void TextStream::capture() {
  close();
  capturing_ = true;
  captured_.clear();
}

void TextStream::capture_into(TextSink* sink) {
  close();
  sink_ = sink;
}

bool TextStream::close() {
  if (file_ != nullptr) {
    errno = 0;
    if (owned_) {
      // Buffered bytes may reach the disk only here, so a full disk can first show as a failed
      // fclose.
      if (std::fclose(file_) != 0) fail();
    } else if (std::fflush(file_) != 0) {
      fail();
    }
    file_ = nullptr;
    owned_ = false;
  }
  // captured_ is kept, so text() still works after closing, until the next capture().
  capturing_ = false;
  sink_ = nullptr;
  return !failed_;
}

void TextStream::write(const char* data, std::size_t size) {
  if (failed_) return;  // the run is ending with the write failure
  // Puts the tied stream's pending text out ahead of this one's.
  if (tie_ != nullptr) tie_->flush();
  if (copy_ != nullptr) copy_->append(data, size);
  if (sink_ != nullptr) {
    sink_->append(data, size);
  } else if (capturing_) {
    captured_.append(data, size);
  } else if (file_ != nullptr) {
    errno = 0;
    if (std::fwrite(data, 1, size, file_) != size) fail();
    if (digest_ != nullptr) digest_->update(data, size);
    if (unit_buffered_) flush();
  }
}

TextStream& TextStream::operator<<(std::string_view text) {
  write(text.data(), text.size());
  return *this;
}

TextStream& TextStream::operator<<(double value) {
  char text[max_real_text + 1];
  write(text, format_real(value, precision_, text));
  return *this;
}

TextStream& TextStream::operator<<(long long value) {
  // The longest value, -9223372036854775808, takes 20 characters.
  char text[24];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
  write(text, static_cast<std::size_t>(end.ptr - text));
  return *this;
}

void TextStream::flush() {
  if (sink_ != nullptr) sink_->flushed();
  errno = 0;
  if (file_ != nullptr && std::fflush(file_) != 0) fail();
}

void TextStream::fail() {
  // Keeps the first reason only. Callers zero errno before the operation, so a stale number is not
  // taken for its cause.
  if (!failed_) error_ = errno;
  failed_ = true;
}

}  // namespace vantrel
