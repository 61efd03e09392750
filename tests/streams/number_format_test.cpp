#include "streams/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vantrel {
namespace {

struct Case {
  double value;
  int precision;
  const char* text;
};

TEST(NumberFormat, GeneralNotationTable) {
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {0.0001, 6, "0.0001"},
      {1e-14, 6, "1e-014"},
      {1e20, 6, "1e+020"},
      {100, 6, "100"},
      {0.5, 6, "0.5"},
      {1.0 / 3.0, 6, "0.333333"},
      {0, 6, "0"},
      {-0.5, 6, "-0.5"},
      {1.0 / 3.0, 15, "0.333333333333333"},
      {1.0 / 3.0, 20, "0.333333333333333"},  // never more than 15 digits
      {123456, 6, "123456"},
      {1234567, 6, "1.23457e+006"},
      {0.00012345678, 6, "0.000123457"},
      {0.000012345678, 6, "1.23457e-005"},
      {-2.5e-300, 6, "-2.5e-300"},
      {1.7976931348623157e308, 6, "1.79769e+308"},
      {4.9406564584124654e-324, 6, "4.94066e-324"},
      {4.136018346566, 15, "4.136018346566"},
      {0.00826446280991736, 15, "0.00826446280991736"},
      {10, 1, "1e+001"},
      {inf, 6, "inf"},
      {-inf, 6, "-inf"},
      {std::nan(""), 6, "nan"},
      {-std::nan(""), 15, "nan"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_real(c.value, c.precision), c.text) << c.value << " at P=" << c.precision;
  }
}

TEST(NumberFormat, ExactTiesRoundAwayFromZero) {
  // Each value is exactly representable and lies exactly halfway at the kept digit.
  const Case cases[] = {
      {1000005, 6, "1.00001e+006"},  // round-half-even would give 1e+006
      {-1000005, 6, "-1.00001e+006"},
      {2.5, 1, "3"},
      {0.125, 2, "0.13"},
      {0.375, 2, "0.38"},
      {1000000000000000.5, 15, "1e+015"},  // the .5 is below the kept digits' last place
      {100000000000000.5, 15, "100000000000001"},
      {999999.5, 6, "1e+006"},   // carries into a new exponent
      {99999.95, 6, "99999.9"},  // not a tie: the double lies below ...95
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_real(c.value, c.precision), c.text) << c.value << " at P=" << c.precision;
  }
}

TEST(NumberFormat, RoundingAcrossTheFormBoundary) {
  // Rounding up may move a value from positional into exponent form and back.
  EXPECT_EQ(format_real(9.9999996e-05, 6), "0.0001");
  EXPECT_EQ(format_real(9.9999949e-05, 6), "9.99999e-005");
  EXPECT_EQ(format_real(999999.4, 6), "999999");
  EXPECT_EQ(format_real(0.99999951, 6), "1");
}

}  // namespace
}  // namespace vantrel
