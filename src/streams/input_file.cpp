#include "streams/input_file.h"

#include <cerrno>

#include "streams/native_names.h"

namespace vantrel {
namespace {
constexpr std::size_t kChunk = 1 << 16;
}

InputFile::~InputFile() {
  close();
}

bool InputFile::open(const std::string& path) {
  close();
  // A directory opens for reading on some systems but has no text to give.
  if (is_directory(path)) {
    open_error_ = EISDIR;
    return false;
  }
  errno = 0;
  // Binary, so that every system reads the same characters: a carriage return is white space
  // to the reader, and a Ctrl-Z does not end the input early.
  file_ = open_file(path, "rb");
  if (file_ == nullptr) {
    open_error_ = errno;
    return false;
  }
  buffer_.resize(kChunk);
  // Notepad and PowerShell begin UTF-8 text with a mark that would spoil the first item.
  if (refill()) {
    start_ = text_start(buffer_.data(), size_);
    if (start_ == TextStart::utf8_mark) pos_ = mark_size(start_);
  }
  return true;
}

void InputFile::open_text(std::string text) {
  close();
  buffer_ = std::move(text);
  size_ = buffer_.size();
  from_text_ = true;
}

void InputFile::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  from_text_ = false;
  start_ = TextStart::plain;
  pos_ = size_ = 0;
  eof_ = failed_ = false;
}

bool InputFile::refill() {
  if (file_ == nullptr) return false;
  size_ = std::fread(&buffer_[0], 1, buffer_.size(), file_);
  pos_ = 0;
  return size_ > 0;
}

}  // namespace vantrel
