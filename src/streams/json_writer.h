// JSON text written by hand, for the outputs that programs read (--describe, --check).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

/// Builds one JSON text: objects, arrays, strings, integers, reals (in their shortest form,
/// shortest_real; one that is not finite as null), true, false and null. Members are separated
/// as Python's json.dumps separates them (", " and ": "). Containers opened at a depth below
/// `line_depth` put each member on a line of its own, indented by two blanks a level; deeper
/// ones stay on one line (0: the whole text on one line).
class JsonWriter {
 public:
  explicit JsonWriter(int line_depth = 0) : line_depth_(line_depth) {}

  JsonWriter& open_object() { return open('{'); }
  JsonWriter& close_object() { return close('}'); }
  JsonWriter& open_array() { return open('['); }
  JsonWriter& close_array() { return close(']'); }
  /// The name of the next member of an object.
  JsonWriter& key(std::string_view name);

  JsonWriter& value(double v);
  JsonWriter& value(long long v);
  JsonWriter& value(int v) { return value(static_cast<long long>(v)); }
  JsonWriter& value(bool v) { return literal(v ? "true" : "false"); }
  JsonWriter& value(std::string_view text);
  /// A string, or null for a null pointer.
  JsonWriter& value(const char* text) { return text ? value(std::string_view(text)) : null(); }
  JsonWriter& null() { return literal("null"); }

  /// key(name), then value(v).
  template <class T>
  JsonWriter& member(std::string_view name, const T& v) {
    return key(name).value(v);
  }

  const std::string& text() const { return text_; }

 private:
  struct Level {
    bool on_lines;
    bool empty = true;
  };
  JsonWriter& open(char bracket);
  JsonWriter& close(char bracket);
  JsonWriter& literal(const char* text);
  /// What comes before a value or key: the separator or line break of its container.
  void separate();
  void new_line(std::size_t depth);

  int line_depth_;
  std::vector<Level> levels_;
  bool after_key_ = false;
  std::string text_;
};

/// `text` as a JSON string with its quotes; a byte that is not part of valid UTF-8 becomes
/// U+FFFD.
std::string json_string(std::string_view text);

}  // namespace vantrel
