// The reader's conversion of reals against the C library's strtod on the same decimal text: the
// same characters taken, the same double to the bit. Bytes map to the characters of a real; a
// byte of 0xF0 or above stands for a run of 2^5 to 2^17 zeros, so that digit strings longer
// than any exponent cap meet exponents of any size within a short input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_checks.h"
#include "input/reader.h"
#include "streams/input_file.h"

using namespace vantrel;

namespace {

constexpr std::size_t kMaxText = std::size_t(1) << 19;
constexpr int kLongestRun = 17;  // as a power of two

/// The characters of a real stand for themselves; other bytes map onto them, digits more often
/// than the rest, and a blank ends a real.
std::string decode(const std::uint8_t* data, std::size_t size) {
  static const char alphabet[] = "01234567890123456789000000.eE+- ";
  std::string text;
  for (std::size_t i = 0; i < size && text.size() < kMaxText; ++i) {
    const char c = static_cast<char>(data[i]);
    if (data[i] >= 0xF0) {
      const int power = data[i] - 0xF0 + 5;
      text.append(std::size_t(1) << (power < kLongestRun ? power : kLongestRun), '0');
    } else if (c != '\0' && std::strchr(alphabet, c) != nullptr) {
      text += c;
    } else {
      text += alphabet[data[i] % (sizeof alphabet - 1)];
    }
  }
  return text;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

/// Length of the real at the start of `text` after blanks, by the input format's grammar: sign,
/// digits with at most one point (at least one digit), then optionally e, sign and digits.
/// 0 when no real stands there, or when an exponent has no digit.
std::size_t real_length(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return 0;
  }
  return i;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = decode(data, size);
  InputFile in;
  in.open_text(text);
  double value = 0;
  const bool read = read_real(in, value);
  const std::size_t length = real_length(text);
  require(read == (length != 0), "the reader accepts exactly the reals of the input format");
  if (!read) return 0;
  std::size_t rest = 0;
  for (; in.peek() != InputFile::end; in.take()) ++rest;
  require(text.size() - rest == length, "the reader takes the characters of the real");

  char* end = nullptr;
  const double expected = std::strtod(text.c_str(), &end);
  require(static_cast<std::size_t>(end - text.c_str()) == length, "strtod takes the same text");
  require(std::memcmp(&value, &expected, sizeof value) == 0, "the reader rounds as strtod does");
  return 0;
}
