#include "streams/input_file.h"

#include <cerrno>

#include "streams/native_names.h"

namespace vantrel {
namespace {

constexpr std::size_t kChunk = 1 << 16;

/// A file opened for reading, closed with the source.
class FileSource final : public InputSource {
 public:
  explicit FileSource(std::FILE* file) : file_(file) {}
  ~FileSource() override { std::fclose(file_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::size_t read(char* data, std::size_t size, int& error) override {
    if (error_ != 0) {
      error = error_;
      return 0;
    }
    errno = 0;
    const std::size_t got = std::fread(data, 1, size, file_);
    // A short read can also be the end of the file: only the error indicator tells them apart.
    if (got < size && std::ferror(file_)) error_ = errno != 0 ? errno : EIO;
    if (got == 0) error = error_;
    return got;
  }

 private:
  std::FILE* file_;
  int error_ = 0;  // told with the read after the bytes that came before it
};

}  // namespace

std::string InputWarning::text() const {
  if (kind == setting_unreadable) {
    return std::string("the value of setting ") + static_cast<char>(detail) +
           " cannot be read; the rest of the file is not read";
  }
  return "a comment runs on past a carriage return over " + std::to_string(detail) +
         (detail == 1 ? " more item" : " more items") + "; end lines with a line feed";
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
  std::FILE* file = open_file(path, "rb");
  if (file == nullptr) {
    open_error_ = errno;
    return false;
  }
  open(std::make_unique<FileSource>(file), path);
  return true;
}

void InputFile::open(std::unique_ptr<InputSource> source, const std::string& name) {
  close();
  digest_.reset();
  source_ = std::move(source);
  name_ = name;
  buffer_.resize(kChunk);
  // Notepad and PowerShell begin UTF-8 text with a mark that would spoil the first item.
  if (refill()) {
    start_ = text_start(buffer_.data(), size_);
    if (start_ == TextStart::utf8_mark) pos_ = mark_size(start_);
  }
}

void InputFile::open_text(std::string text) {
  close();
  digest_.reset();
  buffer_ = std::move(text);
  size_ = buffer_.size();
}

void InputFile::close() {
  source_.reset();
  name_.clear();
  start_ = TextStart::plain;
  read_error_ = 0;
  pos_ = size_ = 0;
  eof_ = failed_ = false;
  line_ends_ = 0;
  counted_ = 0;
  after_cr_ = false;
  warnings_.clear();
}

void InputFile::keep_digest(bool whole) {
  digest_ = std::make_unique<Sha256>();
  digest_->update(buffer_.data(), size_);
  digest_whole_ = whole;
}

void InputFile::read_rest() {
  if (digest_ == nullptr || !digest_whole_) return;
  while (refill()) {
  }
  eof_ = true;
}

long long InputFile::line() {
  count_lines(pos_);
  return line_ends_ + 1;
}

void InputFile::count_lines(std::size_t to) {
  long long ends = 0;
  bool cr = after_cr_;
  for (std::size_t i = counted_; i < to; ++i) {
    const char c = buffer_[i];
    ends += static_cast<int>(c == '\r' || (c == '\n' && !cr));
    cr = c == '\r';
  }
  line_ends_ += ends;
  counted_ = to;
  after_cr_ = cr;
}

bool InputFile::refill() {
  if (source_ == nullptr || read_error_ != 0) return false;
  count_lines(size_);
  counted_ = 0;
  size_ = source_->read(&buffer_[0], buffer_.size(), read_error_);
  pos_ = 0;
  if (digest_ != nullptr) digest_->update(buffer_.data(), size_);
  return size_ > 0;
}

}  // namespace vantrel
