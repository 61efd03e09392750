// SHA-256 against the test vectors of FIPS 180, fed whole and in uneven pieces.
#include "streams/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

TEST(Sha256, StandardVectors) {
  const struct {
    std::string message;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqr"
       "lmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    Sha256 whole;
    whole.update(c.message.data(), c.message.size());
    EXPECT_EQ(whole.hex(), c.digest) << c.message.size();
    EXPECT_EQ(whole.size(), c.message.size());
    // Pieces that straddle the 64-byte blocks, and a digest taken halfway that changes nothing.
    Sha256 pieces;
    std::size_t at = 0;
    for (std::size_t piece = 1; at < c.message.size(); piece = piece * 3 % 131 + 1) {
      const std::size_t size = std::min(piece, c.message.size() - at);
      pieces.update(c.message.data() + at, size);
      at += size;
      if (at < 200) pieces.hex();
    }
    EXPECT_EQ(pieces.hex(), c.digest) << c.message.size();
  }
}

}  // namespace
}  // namespace vantrel
