/*
 * Appends JSON to one string, choosing separators from a stack of the open containers. Keys,
 * values and opening brackets go through separate() first, which writes the comma or line break
 * their container needs; key() sets a flag so that its value follows directly. Nesting is the
 * caller's duty: a close needs a matching open, and an object's value needs a key before it.
 */
#include "streams/json_writer.h"

#include <cmath>
#include <cstdio>

#include "streams/shortest_real.h"

namespace vantrel {
namespace {

/// Length of the valid UTF-8 sequence at the start of `text` (of `size` bytes, size > 0), or 0.
std::size_t utf8_length(const unsigned char* text, std::size_t size) {
  const unsigned c = text[0];
  std::size_t length;
  unsigned low = 0x80, high = 0xbf;  // range of the second byte
  if (c < 0x80) return 1;
  // Leads 0xc0 and 0xc1 could only begin overlong forms, so two-byte sequences start at 0xc2.
  if (c >= 0xc2 && c <= 0xdf) {
    length = 2;
  } else if (c >= 0xe0 && c <= 0xef) {
    length = 3;
    if (c == 0xe0) low = 0xa0;   // no overlong forms
    if (c == 0xed) high = 0x9f;  // no surrogates
  } else if (c >= 0xf0 && c <= 0xf4) {
    length = 4;
    if (c == 0xf0) low = 0x90;
    if (c == 0xf4) high = 0x8f;  // nothing beyond U+10FFFF
  } else {
    return 0;
  }
  // The size is tested first, so a sequence cut off by the end of the text is not read past it.
  if (size < length || text[1] < low || text[1] > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (text[i] < 0x80 || text[i] > 0xbf) return 0;
  }
  return length;
}

}  // namespace

std::string json_string(std::string_view text) {
  std::string out = "\"";
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = bytes[i];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      const std::size_t length = utf8_length(bytes + i, text.size() - i);
      if (length == 0) {
        // Only one byte is passed over, so a good character after a broken sequence survives: e2
        // 82 41 gives U+FFFD twice, then A.
        out += "\\ufffd";
        ++i;
        continue;
      }
      out.append(text.data() + i, length);
      i += length;
      continue;
    }
    ++i;
  }
  out += '"';
  return out;
}

void JsonWriter::new_line(std::size_t depth) {
  text_ += '\n';
  text_.append(2 * depth, ' ');
}

void JsonWriter::separate() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  // A value outside any container has nothing to be separated from.
  if (levels_.empty()) return;
  Level& level = levels_.back();
  if (!level.empty) text_ += level.on_lines ? "," : ", ";
  if (level.on_lines) new_line(levels_.size());
  level.empty = false;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  separate();
  text_ += json_string(name);
  text_ += ": ";
  after_key_ = true;
  return *this;
}

JsonWriter& JsonWriter::open(char bracket) {
  separate();
  text_ += bracket;
  // The size before the push is the new container's depth: with line_depth 1 the outermost is on
  // lines and those inside it are not.
  levels_.push_back({static_cast<int>(levels_.size()) < line_depth_});
  return *this;
}

JsonWriter& JsonWriter::close(char bracket) {
  const Level level = levels_.back();
  levels_.pop_back();
  // After the pop the size is the container's own depth, so the bracket lines up with the line
  // that opened it; an empty container closes at once, as {}.
  if (level.on_lines && !level.empty) new_line(levels_.size());
  text_ += bracket;
  return *this;
}

JsonWriter& JsonWriter::literal(const char* text) {
  separate();
  text_ += text;
  return *this;
}

JsonWriter& JsonWriter::value(double v) {
  // null() calls separate() itself, so this comes first; otherwise a second comma would be
  // written.
  if (!std::isfinite(v)) return null();
  separate();
  char number[max_shortest_text + 1];
  text_.append(number, shortest_real(v, number));
  return *this;
}

JsonWriter& JsonWriter::value(long long v) {
  separate();
  text_ += std::to_string(v);
  return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
  separate();
  text_ += json_string(text);
  return *this;
}

}  // namespace vantrel
