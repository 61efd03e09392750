// SHA-256 (FIPS 180-4), fed as bytes are written or read, for the run record's digests.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vantrel {

class Sha256 {
 public:
  Sha256() { reset(); }
  void reset();
  void update(const void* data, std::size_t size);
  /// The digest of everything fed so far, as 64 lower-case hexadecimal digits; feeding may go on.
  std::string hex() const;
  /// Bytes fed so far.
  unsigned long long size() const { return size_; }

 private:
  void compress(const unsigned char* block);

  std::array<std::uint32_t, 8> state_;
  unsigned char block_[64];
  std::size_t filled_ = 0;
  unsigned long long size_ = 0;
};

}  // namespace vantrel
