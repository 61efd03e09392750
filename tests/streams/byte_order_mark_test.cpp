// The start of a text: a mark only when all of its bytes are there.
#include "streams/byte_order_mark.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

TEST(ByteOrderMark, Kinds) {
  const struct {
    std::string start;
    TextStart kind;
  } cases[] = {
      {"\xEF\xBB\xBF[S 1", TextStart::utf8_mark},
      {"\xEF\xBB\xBF", TextStart::utf8_mark},
      {"\xEF\xBB", TextStart::plain},
      {"\xFF\xFE[\0", TextStart::utf16},
      {"\xFE\xFF\0[", TextStart::utf16},
      {"\xFF", TextStart::plain},
      {"10 1 0.5", TextStart::plain},
      {"", TextStart::plain},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_start(c.start.data(), c.start.size()), c.kind) << c.start;
  }
  EXPECT_EQ(mark_size(TextStart::utf8_mark), 3u);
  EXPECT_EQ(mark_size(TextStart::plain), 0u);
}

}  // namespace
}  // namespace vantrel
