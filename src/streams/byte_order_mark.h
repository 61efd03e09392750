// The byte-order mark that editors put at the start of a text file.
#pragma once

#include <cstddef>

namespace vantrel {

enum class TextStart { plain, utf8_mark, utf16 };

/// How the text that begins with `size` bytes at `data` starts: with the UTF-8 mark (3 bytes),
/// with a UTF-16 mark of either byte order, or with neither.
TextStart text_start(const char* data, std::size_t size);

/// Bytes of the mark that begins a text of kind `start`.
std::size_t mark_size(TextStart start);

}  // namespace vantrel
