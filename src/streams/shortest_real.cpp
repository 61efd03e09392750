#include "streams/shortest_real.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "streams/nearest_digits.h"
#include "streams/short_decimal.h"

namespace vantrel {
namespace {

// Seventeen significant digits tell every double apart.
constexpr int kMaxDigits = nearest_digit_count;
constexpr int kText = 32;  // room for any text of kMaxDigits digits or of an integer below 1e23

// Exact conversions: <charconv>'s, and the C library's where the C++ library has no
// floating-point ones (Emscripten's libc++; its musl prints and reads exactly). Not the C
// library's everywhere: MinGW's strtod misreads some decimals halfway between two doubles.

/// `magnitude` with `count` significant digits in %e form, or with none after the point in
/// fixed form; returns the length.
int print(double magnitude, bool fixed, int count, char* text) {
#ifdef __EMSCRIPTEN__
  return std::snprintf(text, kText, fixed ? "%.*f" : "%.*e", fixed ? 0 : count - 1, magnitude);
#else
  const auto format = fixed ? std::chars_format::fixed : std::chars_format::scientific;
  char* const end =
      std::to_chars(text, text + kText - 1, magnitude, format, fixed ? 0 : count - 1).ptr;
  *end = '\0';
  return static_cast<int>(end - text);
#endif
}

double parse(const char* text, int length) {
#ifdef __EMSCRIPTEN__
  (void)length;
  return std::strtod(text, nullptr);
#else
  double value = 0;
  std::from_chars(text, text + length, value);
  return value;
#endif
}

/// d1.d2...dn times ten to `exponent`, d1 not 0.
struct Decimal {
  char digits[kMaxDigits + 1];
  int count = 0;
  int exponent = 0;

  double value() const {
    if (count <= 16) {
      std::uint64_t integer = 0;
      for (int i = 0; i < count; ++i) {
        integer = integer * 10 + static_cast<unsigned>(digits[i] - '0');
      }
      double near;
      if (short_decimal(integer, exponent - count + 1, near)) return near;
    }
    char text[kText];
    std::memcpy(text, digits, static_cast<std::size_t>(count));
    const int length = count + std::snprintf(text + count, kText - static_cast<std::size_t>(count),
                                             "e%d", exponent - count + 1);
    return parse(text, length);
  }
  /// One unit more in the last digit.
  void step_up() {
    int i = count - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits[0] = '1';  // 9.9...9 became 10.0...0
      ++exponent;
    }
  }
};

/// `magnitude` (positive) rounded to `count` significant digits: the nearest such decimal.
Decimal rounded(double magnitude, int count) {
  Decimal d;
  if (count == kMaxDigits && nearest_digits(magnitude, d.digits, d.exponent)) {
    d.count = kMaxDigits;
    return d;
  }
  char text[kText];
  print(magnitude, false, count, text);
  const char* p = text;
  for (; *p != 'e'; ++p) {
    if (*p != '.') d.digits[d.count++] = *p;
  }
  d.exponent = std::atoi(p + 1);
  return d;
}

/// Whether `found` reads back to `magnitude`; if it reads back below, the decimal one unit
/// above it is tried. Only at a power of two, where the doubles below lie twice as close as
/// those above, can the nearest miss while the one above it reads back.
bool reads_back(double magnitude, Decimal& found) {
  const double back = found.value();
  if (back == magnitude) return true;
  if (back > magnitude) return false;
  found.step_up();
  return found.value() == magnitude;
}

/// `magnitude` rounded to `count` digits, taken from `nearest`, its nearest decimal of
/// kMaxDigits digits; converted afresh where the digits dropped are a 5 and zeros, which the
/// longer rounding may have made a tie.
Decimal rounded(double magnitude, const Decimal& nearest, int count) {
  const char* const rest = nearest.digits + count;
  const char* const end = nearest.digits + nearest.count;
  if (*rest == '5' && std::all_of(rest + 1, end, [](char c) { return c == '0'; })) {
    return rounded(magnitude, count);
  }
  Decimal d;
  std::memcpy(d.digits, nearest.digits, static_cast<std::size_t>(count));
  d.count = count;
  d.exponent = nearest.exponent;
  if (*rest >= '5') d.step_up();
  return d;
}

/// Finds a decimal of `count` digits that reads back to `magnitude`: the nearest one if it
/// does, else the one just above it.
bool reads_back(double magnitude, const Decimal& nearest, int count, Decimal& found) {
  found = rounded(magnitude, nearest, count);
  return reads_back(magnitude, found);
}

std::size_t put(char* out, std::size_t at, const char* text) {
  const std::size_t length = std::strlen(text);
  std::memcpy(out + at, text, length + 1);
  return at + length;
}

}  // namespace

std::size_t shortest_real(double v, char* out) {
#if defined(__cpp_lib_to_chars) && !defined(__EMSCRIPTEN__)
  // The library's own shortest form: the text by definition, and many times faster.
  char* const end = std::to_chars(out, out + max_shortest_text, v).ptr;
  *end = '\0';
  return static_cast<std::size_t>(end - out);
#else
  return shortest_real_by_precision(v, out);
#endif
}

std::size_t shortest_real_by_precision(double v, char* out) {
  std::size_t len = 0;
  if (std::signbit(v)) out[len++] = '-';
  if (std::isnan(v)) return put(out, len, "nan");
  if (std::isinf(v)) return put(out, len, "inf");
  if (v == 0) return put(out, len, "0");
  const double magnitude = std::fabs(v);

  // Whether a decimal of n digits reads back only grows with n: search the fewest.
  // The nearest decimal of kMaxDigits digits always reads back. A computed value mostly needs
  // 16 or 17 digits: those are tried first, before the search below 16.
  const Decimal nearest = rounded(magnitude, kMaxDigits);
  Decimal best = nearest;
  int low = 1, high = kMaxDigits;
  for (const int count : {kMaxDigits - 1, kMaxDigits - 2}) {
    Decimal found;
    if (!reads_back(magnitude, nearest, count, found)) {
      low = high;
      break;
    }
    best = found;
    high = count;
  }
  while (low < high) {
    const int middle = (low + high) / 2;
    Decimal found;
    if (reads_back(magnitude, nearest, middle, found)) {
      best = found;
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  int n = best.count;
  while (n > 1 && best.digits[n - 1] == '0') --n;
  const int e = best.exponent;

  const int scientific_length = n + (n > 1 ? 1 : 0) + 2 + (e <= -100 || e >= 100 ? 3 : 2);
  const int fixed_length = e < 0 ? n + 1 - e : (n > e + 1 ? n + 1 : e + 1);
  if (fixed_length <= scientific_length) {
    if (e >= n) {
      // An integer beyond its significant digits is written in full, as to_chars does.
      char text[kText];
      const int written = print(magnitude, true, 0, text);
      std::memcpy(out + len, text, static_cast<std::size_t>(written) + 1);
      return len + static_cast<std::size_t>(written);
    }
    if (e < 0) {
      out[len++] = '0';
      out[len++] = '.';
      for (int i = 0; i < -e - 1; ++i) out[len++] = '0';
      for (int i = 0; i < n; ++i) out[len++] = best.digits[i];
    } else {
      for (int i = 0; i < n; ++i) {
        if (i == e + 1) out[len++] = '.';
        out[len++] = best.digits[i];
      }
    }
    out[len] = '\0';
    return len;
  }
  out[len++] = best.digits[0];
  if (n > 1) {
    out[len++] = '.';
    for (int i = 1; i < n; ++i) out[len++] = best.digits[i];
  }
  out[len++] = 'e';
  out[len++] = e < 0 ? '-' : '+';
  const int power = std::abs(e);  // two digits at least, three at most
  if (power >= 100) out[len++] = static_cast<char>('0' + power / 100);
  out[len++] = static_cast<char>('0' + power / 10 % 10);
  out[len++] = static_cast<char>('0' + power % 10);
  out[len] = '\0';
  return len;
}

std::string shortest_real(double v) {
  char text[max_shortest_text + 1];
  return std::string(text, shortest_real(v, text));
}

}  // namespace vantrel
