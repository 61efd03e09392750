// An input that comes a few bytes a read and may fail as a disk does.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>
#include <utility>

#include "streams/input_file.h"

namespace vantrel {

/// Gives `text` at most `piece` bytes a read; read number `fail_at` (from 1; 0: none) fails
/// with EIO.
class PieceSource : public InputSource {
 public:
  PieceSource(std::string text, std::size_t piece, int fail_at = 0)
      : text_(std::move(text)), piece_(piece), fail_at_(fail_at) {}
  std::size_t read(char* data, std::size_t size, int& error) override {
    if (++reads_ == fail_at_) {
      error = EIO;
      return 0;
    }
    const std::size_t n = std::min({size, piece_, text_.size() - at_});
    text_.copy(data, n, at_);
    at_ += n;
    return n;
  }

 private:
  std::string text_;
  std::size_t piece_, at_ = 0;
  int fail_at_, reads_ = 0;
};

}  // namespace vantrel
