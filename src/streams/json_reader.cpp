/*
 * Parses JSON by recursive descent into a tree of JsonValue, in one pass over the text. Each rule
 * starts at at_ and moves it past what it accepts; a rule that fails records a reason and returns
 * false, which its callers hand up at once. The first character of a value selects the rule, and
 * objects and arrays call parse again one level deeper. After a failure the caller's value can
 * hold the part of the tree built so far.
 */
#include "streams/json_reader.h"

#include <cstdlib>

namespace vantrel {
namespace {

// Deep enough for any record; deeper text is refused instead of exhausting the stack.
constexpr int kMaxDepth = 64;

// Holds a view of the text, not a copy, so the text must outlive the parser.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  bool document(JsonValue& value) {
    if (!parse(value, 0)) return false;
    skip_space();
    // Only white space may follow the value: "1 2" fails at byte 2.
    return at_ == text_.size() || fail("text after the value");
  }
  const std::string& error() const { return error_; }

 private:
  // Returns false so that a rule can fail in one expression. Bytes count from 0, and at_ may
  // already be past the offending character where a rule takes it before testing it.
  bool fail(const char* why) {
    if (error_.empty()) error_ = std::string(why) + " at byte " + std::to_string(at_);
    return false;
  }
  void skip_space() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }
  // White space is skipped even when c is not found, which lets callers try one character after
  // another.
  bool take(char c) {
    skip_space();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool word(std::string_view w) {
    // substr stops at the end of the text, so a cut-off "tru" compares unequal. What follows the
    // word is left to the caller: in "truex" the x fails there.
    if (text_.substr(at_, w.size()) != w) return fail("an unknown word");
    at_ += w.size();
    return true;
  }

  bool parse(JsonValue& value, int depth) {
    // The outermost value has depth 0, so 65 levels pass and the 66th fails.
    if (depth > kMaxDepth) return fail("values nested too deep");
    skip_space();
    if (at_ >= text_.size()) return fail("a value missing");
    const char c = text_[at_];
    if (c == '{') return object(value, depth);
    if (c == '[') return array(value, depth);
    if (c == '"') {
      value.type = JsonValue::Type::string;
      return string(value.text);
    }
    if (c == 't' || c == 'f') {
      value.type = JsonValue::Type::boolean;
      value.boolean = c == 't';
      return word(c == 't' ? "true" : "false");
    }
    // The type stays null, as every value handed to parse is newly made.
    if (c == 'n') return word("null");
    return number(value);
  }

  bool object(JsonValue& value, int depth) {
    value.type = JsonValue::Type::object;
    ++at_;
    if (take('}')) return true;
    do {
      skip_space();
      std::pair<std::string, JsonValue> member;
      // string() steps over the opening quote without looking at it, so it has to be tested here.
      // A comma before the closing brace fails here too.
      if (at_ >= text_.size() || text_[at_] != '"') return fail("a member name missing");
      if (!string(member.first)) return false;
      if (!take(':')) return fail("a colon missing");
      if (!parse(member.second, depth + 1)) return false;
      // Repeated names are all kept, in the order of the text.
      value.members.push_back(std::move(member));
    } while (take(','));
    return take('}') || fail("a closing brace missing");
  }

  bool array(JsonValue& value, int depth) {
    value.type = JsonValue::Type::array;
    ++at_;
    if (take(']')) return true;
    do {
      // The item is parsed in place; the reference holds because items does not grow again until
      // parse returns.
      value.items.emplace_back();
      if (!parse(value.items.back(), depth + 1)) return false;
    } while (take(','));
    return take(']') || fail("a closing bracket missing");
  }

  // Checks the form only and keeps the characters: -1.5e3 is stored as written, with no conversion
  // that could round it.
  bool number(JsonValue& value) {
    const std::size_t start = at_;
    auto digits = [this] {
      const std::size_t first = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
      return at_ > first;
    };
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    if (!digits()) return fail("not a value");
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (!digits()) return fail("a malformed number");
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!digits()) return fail("a malformed number");
    }
    value.type = JsonValue::Type::number;
    value.text = std::string(text_.substr(start, at_ - start));
    return true;
  }

  // Appends code as one to four bytes, lead byte first: 0xe9 gives 0xc3 0xa9.
  static void put_utf8(unsigned code, std::string& out) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xc0 | code >> 6);
      out += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xe0 | code >> 12);
      out += static_cast<char>(0x80 | (code >> 6 & 0x3f));
      out += static_cast<char>(0x80 | (code & 0x3f));
    } else {
      out += static_cast<char>(0xf0 | code >> 18);
      out += static_cast<char>(0x80 | (code >> 12 & 0x3f));
      out += static_cast<char>(0x80 | (code >> 6 & 0x3f));
      out += static_cast<char>(0x80 | (code & 0x3f));
    }
  }

  bool hex4(unsigned& code) {
    // One length test covers all four digits, so the loop reads without testing again.
    if (at_ + 4 > text_.size()) return fail("a short \\u escape");
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) return fail("a malformed \\u escape");
      code = code * 16 + static_cast<unsigned>(digit);
    }
    return true;
  }

  bool string(std::string& out) {
    ++at_;  // the opening quote
    for (;;) {
      if (at_ >= text_.size()) return fail("a string not closed");
      const char c = text_[at_++];
      if (c == '"') return true;
      // Without the cast, bytes from 0x80 up would be negative where char is signed and be refused
      // as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return fail("a control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) return fail("a string not closed");
      const char e = text_[at_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          unsigned code = 0;
          if (!hex4(code)) return false;
          // A high surrogate joins the low one escaped right after it: d83d and de00 give 0x10000
          // + 0xf400 + 0x200 = 0x1f600.
          if (code >= 0xd800 && code < 0xdc00 && text_.substr(at_, 2) == "\\u") {
            at_ += 2;
            unsigned low = 0;
            if (!hex4(low)) return false;
            code = low >= 0xdc00 && low < 0xe000
                       ? 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00)
                       : 0xfffd;
          } else if (code >= 0xd800 && code < 0xe000) {
            // Half of a pair on its own has no UTF-8 form, so U+FFFD takes its place.
            code = 0xfffd;
          }
          put_utf8(code, out);
          break;
        }
        default:
          return fail("an unknown escape");
      }
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::string error_;
};

}  // namespace

// Searches in order, so the first of several equal names wins.
const JsonValue* JsonValue::find(std::string_view key) const {
  for (const auto& member : members) {
    if (member.first == key) return &member.second;
  }
  return nullptr;
}

bool JsonValue::whole(long long& value) const {
  // 2^53 = 9007199254740992 has 16 digits; a longer text is refused before strtoll could overflow.
  // A sign, point or exponent fails the digit test, so 1e3 is not whole here.
  if (type != Type::number || text.empty() || text.size() > 16) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  value = std::strtoll(text.c_str(), nullptr, 10);
  return value <= (1LL << 53);
}

bool parse_json(std::string_view text, JsonValue& value, std::string& error) {
  Parser parser(text);
  // Cleared first, so that nothing from an earlier parse mixes with the new members.
  value = JsonValue();
  if (parser.document(value)) return true;
  error = parser.error();
  return false;
}

}  // namespace vantrel
