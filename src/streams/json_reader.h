// JSON text read back, for the program's own records (the join reads the parts' run records).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel {

/// One JSON value. A number keeps its text, so that whole numbers read back exactly.
struct JsonValue {
  enum class Type { null, boolean, number, string, array, object } type = Type::null;
  bool boolean = false;
  std::string text;  // a string's characters, or a number as written
  std::vector<JsonValue> items;
  std::vector<std::pair<std::string, JsonValue>> members;

  /// The member `key` of an object, or null when there is none (or this is no object).
  const JsonValue* find(std::string_view key) const;
  /// A whole number from 0 to 2^53 in `value`; false for anything else.
  bool whole(long long& value) const;
};

/// Parses `text`, one value with white space around it; false with a short reason in `error`
/// when it is not JSON. Strings keep \u escapes outside ASCII as UTF-8.
bool parse_json(std::string_view text, JsonValue& value, std::string& error);

}  // namespace vantrel
