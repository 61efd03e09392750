// The number formatter against an exact reference at every precision: the complete decimal
// expansion that printf gives with 800 digits (a double has at most 767 significant ones),
// rounded half away from zero and laid out by the general-notation rule. Besides the raw bits
// of the input it tries short decimals and their neighbours (ties and values that round into
// a new exponent) and small dyadic values (exact ties).
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_checks.h"
#include "streams/number_format.h"

using namespace vantrel;

namespace {

std::string reference_format(double v, int precision) {
  if (std::isnan(v)) return "nan";
  const std::string sign = std::signbit(v) ? "-" : "";
  if (std::isinf(v)) return sign + "inf";
  if (v == 0) return sign + "0";
  const int p = precision < 1 ? 1 : (precision > 15 ? 15 : precision);

  static char text[1000];
  std::snprintf(text, sizeof text, "%.800e", std::fabs(v));
  std::string digits;
  const char* c = text;
  for (; *c != 'e'; ++c) {
    if (*c != '.') digits += *c;
  }
  int exponent = std::atoi(c + 1);
  // The expansion is exact, so its first dropped digit decides: 5 and above round up.
  std::string kept = digits.substr(0, static_cast<std::size_t>(p));
  if (digits[static_cast<std::size_t>(p)] >= '5') {
    int i = p - 1;
    for (; i >= 0 && kept[static_cast<std::size_t>(i)] == '9'; --i) {
      kept[static_cast<std::size_t>(i)] = '0';
    }
    if (i < 0) {
      kept = "1" + kept.substr(1);
      ++exponent;
    } else {
      ++kept[static_cast<std::size_t>(i)];
    }
  }
  while (kept.size() > 1 && kept.back() == '0') kept.pop_back();

  std::string out = sign;
  if (exponent >= -4 && exponent < p) {
    if (exponent < 0)
      return out + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + kept;
    const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    if (kept.size() <= whole) return out + kept + std::string(whole - kept.size(), '0');
    return out + kept.substr(0, whole) + "." + kept.substr(whole);
  }
  out += kept.substr(0, 1);
  if (kept.size() > 1) out += "." + kept.substr(1);
  char tail[16];
  std::snprintf(tail, sizeof tail, "e%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return out + tail;
}

void check(double v) {
  for (int precision = 1; precision <= 16; ++precision) {
    const int p = precision == 16 ? 20 : precision;  // the trace file asks for 20
    char text[max_real_text + 1];
    const std::size_t length = format_real(v, p, text);
    require(length <= max_real_text && std::strlen(text) == length, "text within its bound");
    require(reference_format(v, p) == text, "formatted as the exact reference");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  check(input.ConsumeFloatingPoint<double>());
  const std::uint64_t raw_bits = input.ConsumeIntegral<std::uint64_t>();
  double raw;
  std::memcpy(&raw, &raw_bits, sizeof raw);
  check(raw);

  // A short decimal, often ending in 5 or in nines, and its nearest neighbours.
  const int count = input.ConsumeIntegralInRange(1, 17);
  std::string decimal;
  for (int i = 0; i < count; ++i) {
    const int kind = input.ConsumeIntegralInRange(0, 3);
    decimal += kind == 0 ? '9' : static_cast<char>('0' + input.ConsumeIntegralInRange(0, 9));
  }
  if (input.ConsumeBool()) decimal.back() = '5';
  decimal += "e" + std::to_string(input.ConsumeIntegralInRange(-345, 310));
  const double near = std::strtod(decimal.c_str(), nullptr);
  const int steps = input.ConsumeIntegralInRange(-2, 2);
  double nudged = near;
  for (int i = 0; i < std::abs(steps); ++i)
    nudged = std::nextafter(nudged, steps < 0 ? 0.0 : HUGE_VAL);
  check(input.ConsumeBool() ? -nudged : nudged);

  // m * 2^e with a short m has a short exact expansion ending in 5: a tie at some precision.
  const int bits = input.ConsumeIntegralInRange(1, 53);
  const std::uint64_t m = input.ConsumeIntegralInRange<std::uint64_t>(1, std::uint64_t(1) << bits);
  check(std::ldexp(static_cast<double>(m), input.ConsumeIntegralInRange(-1126, 971)));
  return 0;
}
