#include "streams/nearest_digits.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace vantrel {
namespace {

/// The digits and exponent as %.16e writes them: "d.dddddddddddddddde+XX" read as "d...d e".
std::string as_written(const char* digits, int exponent) {
  return std::string(digits, nearest_digit_count) + " " + std::to_string(exponent);
}

TEST(NearestDigits, Table) {
  struct Case {
    double value;
    const char* digits;
    int exponent;
  };
  const Case cases[] = {
      {1.0, "10000000000000000", 0},
      {0.1, "10000000000000001", -1},  // 0.1000000000000000055511...
      {0.3, "29999999999999999", -1},  // 0.2999999999999999888977...
      {1e15, "10000000000000000", 15},
      {0x1p-19, "19073486328125000", -6},     // the least value taken
      {0x1p53 - 1, "90071992547409910", 15},  // 9007199254740991 exactly
      // Ties at the 17th digit go to the even one: 2^50 + 0.25 and 2^50 + 0.75.
      {1125899906842624.25, "11258999068426242", 15},
      {1125899906842624.75, "11258999068426248", 15},
  };
  for (const Case& c : cases) {
    char digits[nearest_digit_count];
    int exponent = 0;
    ASSERT_TRUE(nearest_digits(c.value, digits, exponent)) << c.value;
    EXPECT_EQ(as_written(digits, exponent),
              std::string(c.digits) + " " + std::to_string(c.exponent))
        << c.value;
  }
  for (const double outside : {0x1p-19 * (1 - 0x1p-53), 0x1p53, 1e300, 5e-324}) {
    char digits[nearest_digit_count];
    int exponent = 0;
    EXPECT_FALSE(nearest_digits(outside, digits, exponent)) << outside;
  }
}

#ifdef __cpp_lib_to_chars
TEST(NearestDigits, SameAsToChars) {
  std::mt19937_64 random(17);
  std::vector<double> values;
  // Every binade taken, with powers of two, their neighbours and random mantissas.
  for (int k = -19; k <= 52; ++k) {
    const double v = std::ldexp(1.0, k);
    values.insert(values.end(), {v, std::nextafter(v, 2 * v), std::nextafter(2 * v, v)});
    for (int i = 0; i < 20000; ++i) {
      values.push_back(std::ldexp(static_cast<double>((random() >> 11) | (1ULL << 52)), k - 52));
    }
  }
  // Short decimals, whose 17 digits end in zeros or nines, and halves and quarters of
  // integers, whose expansions stop at the 17th or 18th digit.
  for (int i = 0; i < 100000; ++i) {
    values.push_back(static_cast<double>(random() % 100000000) *
                     std::pow(10.0, static_cast<int>(random() % 20) - 12));
    values.push_back(static_cast<double>(random() >> (11 + random() % 40)) +
                     static_cast<double>(random() % 4) / 4);
  }
  int differing = 0;
  for (const double v : values) {
    char digits[nearest_digit_count];
    int exponent = 0;
    if (!nearest_digits(v, digits, exponent)) continue;
    char text[64];
    char* const end = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific,
                                    nearest_digit_count - 1)
                          .ptr;
    std::string expected(1, text[0]);
    expected += std::string(text + 2, text + 2 + nearest_digit_count - 1);
    expected += " " + std::to_string(std::stoi(std::string(text + 2 + nearest_digit_count, end)));
    if (as_written(digits, exponent) != expected && ++differing <= 10) {
      ADD_FAILURE() << text << " taken as " << as_written(digits, exponent);
    }
  }
  EXPECT_EQ(differing, 0);
}
#endif

}  // namespace
}  // namespace vantrel
