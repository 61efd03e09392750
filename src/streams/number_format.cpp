#include "streams/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "streams/nearest_digits.h"

namespace vantrel {
namespace {

constexpr int kMaxPrecision = 15;
// Digits printed beyond the kept ones; only a tail of exactly "5000..." is ambiguous.
constexpr int kGuardDigits = 25;
// A double's exact decimal expansion has at most 767 significant digits.
constexpr int kExactDigits = 780;

/// Prints |v| with `digits` significant digits in %e form and splits it into digit string and
/// decimal exponent. Returns the number of digits stored.
int scientific_digits(double magnitude, int digits, char* out, int& exponent) {
  char text[kExactDigits + 16];
  // Exact decimal digits, correctly rounded at the requested count. Emscripten's libc++ has no
  // floating-point to_chars; its C library (musl) prints the exact expansion, rounded as
  // to_chars rounds, so that engine gives the same digits.
#ifdef __EMSCRIPTEN__
  const int length = std::snprintf(text, sizeof text, "%.*e", digits - 1, magnitude);
  const char* const end = text + length;
#else
  const char* const end =
      std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, digits - 1)
          .ptr;
#endif
  int count = 0;
  const char* p = text;
  for (; *p != 'e'; ++p) {
    if (*p != '.') out[count++] = *p;
  }
  exponent = 0;
  std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exponent);
  return count;
}

}  // namespace

std::size_t format_real(double v, int precision, char* out) {
  if (std::isnan(v)) {
    std::memcpy(out, "nan", 4);
    return 3;
  }
  std::size_t len = 0;
  if (std::signbit(v)) out[len++] = '-';
  if (std::isinf(v)) {
    std::memcpy(out + len, "inf", 4);
    return len + 3;
  }
  if (v == 0) {
    out[len++] = '0';
    out[len] = '\0';
    return len;
  }
  int p = precision < 1 ? 1 : (precision > kMaxPrecision ? kMaxPrecision : precision);
  double magnitude = std::fabs(v);

  char digits[kExactDigits + 8];
  int exponent = 0;
  // The nearest 17 digits decide the rounding at p (at most 15) as the exact expansion does,
  // unless those after p are a 5 and zeros: they may have been rounded to that tie.
  int count = nearest_digit_count;
  if (!nearest_digits(magnitude, digits, exponent)) {
    count = p + kGuardDigits;
    scientific_digits(magnitude, count, digits, exponent);
  }
  bool ambiguous = digits[p] == '5';
  for (int i = p + 1; ambiguous && i < count; ++i) ambiguous = digits[i] == '0';
  if (ambiguous) scientific_digits(magnitude, kExactDigits, digits, exponent);

  // The digits after position p are exact or decide the same way as the exact ones.
  if (digits[p] >= '5') {
    int i = p - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits[0] = '1';
      ++exponent;
    }
  }
  int kept = p;
  while (kept > 1 && digits[kept - 1] == '0') --kept;

  if (exponent >= -4 && exponent < p) {
    if (exponent >= 0) {
      for (int i = 0; i <= exponent; ++i) out[len++] = i < kept ? digits[i] : '0';
      if (kept > exponent + 1) {
        out[len++] = '.';
        for (int i = exponent + 1; i < kept; ++i) out[len++] = digits[i];
      }
    } else {
      out[len++] = '0';
      out[len++] = '.';
      for (int i = 0; i < -exponent - 1; ++i) out[len++] = '0';
      for (int i = 0; i < kept; ++i) out[len++] = digits[i];
    }
  } else {
    out[len++] = digits[0];
    if (kept > 1) {
      out[len++] = '.';
      for (int i = 1; i < kept; ++i) out[len++] = digits[i];
    }
    out[len++] = 'e';
    out[len++] = exponent < 0 ? '-' : '+';
    const int power = std::abs(exponent);  // at most 324: three digits
    out[len++] = static_cast<char>('0' + power / 100);
    out[len++] = static_cast<char>('0' + power / 10 % 10);
    out[len++] = static_cast<char>('0' + power % 10);
  }
  out[len] = '\0';
  return len;
}

std::string format_real(double v, int precision) {
  char text[max_real_text + 1];
  std::size_t len = format_real(v, precision, text);
  return std::string(text, len);
}

std::string pair_text(double a, double b, int precision) {
  std::string text = format_real(a, precision);
  text += column_separator;
  text += format_real(b, precision);
  return text;
}

}  // namespace vantrel
