// The shortest round-trip form of a real: std::to_chars's text, in every build.
#include "streams/shortest_real.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace vantrel {
namespace {

TEST(ShortestReal, Table) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {1e-05, "1e-05"},
      {0.348193267936892, "0.348193267936892"},
      {20, "20"},
      {0.1 + 0.2, "0.30000000000000004"},
      {10000, "10000"},   // as long as 1e+04: fixed wins the tie
      {100000, "1e+05"},  // shorter than 100000
      {0.001, "0.001"},
      {0.0001, "1e-04"},
      {123456789, "123456789"},
      {-2.5, "-2.5"},
      {0, "0"},
      {-0.0, "-0"},
      {1e20, "1e+20"},
      {1e100, "1e+100"},
      {1.2345678901234568e20, "123456789012345683968"},  // an integer is written in full
      {9007199254740993.0, "9007199254740992"},
      {5e-324, "5e-324"},
      {-2.2250738585072014e-308, "-2.2250738585072014e-308"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {9.5367431640625e-07, "9.5367431640625e-07"},  // 2^-20
      {inf, "inf"},
      {-inf, "-inf"},
      {std::nan(""), "nan"},
      {-std::nan(""), "-nan"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shortest_real(c.value), c.text) << c.text;
    char text[max_shortest_text + 1];
    EXPECT_EQ(std::string(text, shortest_real_by_precision(c.value, text)), c.text) << c.text;
  }
}

// Where the library has floating-point to_chars (the WebAssembly build's has not): the form
// built on conversions at a given precision, which that build writes, gives its text.
#ifdef __cpp_lib_to_chars
TEST(ShortestReal, SameAsToChars) {
  std::mt19937_64 random(24);
  std::vector<double> values;
  for (int i = 0; i < 300000; ++i) {
    const std::uint64_t bits = random();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    values.push_back(v);
  }
  // Powers of two, where the doubles below lie closer than those above, and their neighbours.
  for (int k = -1074; k <= 1023; ++k) {
    const double v = std::ldexp(1.0, k);
    values.insert(values.end(), {v, std::nextafter(v, 0.0), std::nextafter(v, 2 * v)});
  }
  // Values of the outputs' size, of 16 and 17 digits, where the text's digits are rounded from
  // those of 17 and read back by arithmetic on a power of ten.
  for (int i = 0; i < 300000; ++i) {
    values.push_back(
        std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 140) - 100));
  }
  // Short decimals and integers, where fixed and scientific notation compete.
  for (int i = 0; i < 100000; ++i) {
    values.push_back(static_cast<double>(random() % 100000000) *
                     std::pow(10.0, static_cast<int>(random() % 40) - 20));
    values.push_back(static_cast<double>(random() >> (random() % 64)));
  }
  int differing = 0;
  for (double v : values) {
    char expected[64];
    *std::to_chars(expected, expected + sizeof expected, v).ptr = '\0';
    char text[max_shortest_text + 1];
    const std::string by_precision(text, shortest_real_by_precision(v, text));
    if (by_precision != expected && ++differing <= 10) {
      ADD_FAILURE() << expected << " written as " << by_precision;
    }
  }
  EXPECT_EQ(differing, 0);
}
#endif

}  // namespace
}  // namespace vantrel
