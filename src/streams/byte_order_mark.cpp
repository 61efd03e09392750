/*
 * Tells the kind of mark from the first two or three bytes; each size test precedes its memcmp, so
 * a shorter or empty text is plain and never overread.
 */
#include "streams/byte_order_mark.h"

#include <cstring>

namespace vantrel {

TextStart text_start(const char* data, std::size_t size) {
  if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) return TextStart::utf8_mark;
  if (size >= 2 &&
      (std::memcmp(data, "\xFF\xFE", 2) == 0 || std::memcmp(data, "\xFE\xFF", 2) == 0)) {
    return TextStart::utf16;
  }
  return TextStart::plain;
}

std::size_t mark_size(TextStart start) {
  return start == TextStart::utf8_mark ? 3 : start == TextStart::utf16 ? 2 : 0;
}

}  // namespace vantrel
