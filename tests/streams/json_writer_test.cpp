// JSON written by hand: separators, lines, strings that any parser takes.
#include "streams/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vantrel {
namespace {

TEST(JsonWriter, StringsAreEscapedAndValidUtf8) {
  const struct {
    // A std::string keeps its length, so the case with an embedded NUL passes all 5 bytes; a plain
    // pointer would end at "nul".
    std::string text;
    const char* json;
  } cases[] = {
      {"L/h \"a\" \\ b", "\"L/h \\\"a\\\" \\\\ b\""},
      {"tab\tline\ncr\r\a\x7f", "\"tab\\tline\\ncr\\r\\u0007\x7f\""},
      {"h\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\"h\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
      // A byte outside UTF-8, a cut sequence, an overlong form and a surrogate.
      {"a\xFF"
       "b\xC3",
       "\"a\\ufffdb\\ufffd\""},
      {"\xC0\xAF \xED\xA0\x80", "\"\\ufffd\\ufffd \\ufffd\\ufffd\\ufffd\""},
      {std::string("nul\0!", 5), "\"nul\\u0000!\""},
  };
  for (const auto& c : cases) EXPECT_EQ(json_string(c.text), c.json) << c.text;
}

TEST(JsonWriter, MembersOnOneLineOrOnLinesOfTheirOwn) {
  JsonWriter line;
  // NaN has no JSON form, so it is expected as null, like the null string pointer.
  line.open_object()
      .member("line", 3)
      .member("kind", "set")
      .member("L_h", 20.0)
      .member("ok", true)
      .member("none", static_cast<const char*>(nullptr))
      .member("nan", std::nan(""));
  line.key("empty").open_array().close_array();
  // The first close ends "settings", the second the root object.
  line.key("settings").open_object().member("points", 500).close_object().close_object();
  EXPECT_EQ(line.text(),
            "{\"line\": 3, \"kind\": \"set\", \"L_h\": 20, \"ok\": true, \"none\": null, "
            "\"nan\": null, \"empty\": [], \"settings\": {\"points\": 500}}");

  // Here the root and its list break lines, but the object inside the list stays on one.
  JsonWriter lines(2);
  lines.open_object().member("schema", 1).key("list").open_array();
  lines.open_object().member("a", 1e-05).close_object().value(-0.5);
  // An empty array stays "[]", with no line break between its brackets.
  lines.close_array().key("none").open_array().close_array().close_object();
  EXPECT_EQ(lines.text(),
            "{\n  \"schema\": 1,\n  \"list\": [\n    {\"a\": 1e-05},\n    -0.5\n  ],\n"
            "  \"none\": []\n}");
}

}  // namespace
}  // namespace vantrel
