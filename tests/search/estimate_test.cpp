// The error estimate's rules: the finer settings it solves at, and the jitter rule.
#include "search/estimate.h"

#include <gtest/gtest.h>

#include <vector>

#include "search/search.h"

namespace vantrel {
namespace {

TEST(Finer, PointsTimesFourPassesTwiceAAndSATenthWithTheirCapsAndFloor) {
  struct Case {
    Settings given, expected;
  };
  auto settings = [](int points, double a, double s, int passes) {
    Settings x;
    x.points = points;
    x.accuracy = a;
    x.seepage_accuracy = s;
    x.max_main_iterations = passes;
    return x;
  };
  const Case cases[] = {
      {settings(500, 1e-4, 0.01, 100), settings(2000, 1e-5, 1e-3, 200)},
      // a tenth in decimal (3e-4 / 10 is 2.9999999999999997e-05), the caps and the floor
      {settings(9000, 3e-4, 1e-14, 6000), settings(30000, 3e-5, 1e-14, 10000)},
  };
  for (const Case& c : cases) {
    const Settings f = finer(c.given, 1);
    EXPECT_EQ(f.points, c.expected.points);
    EXPECT_EQ(f.accuracy, c.expected.accuracy);
    EXPECT_EQ(f.seepage_accuracy, c.expected.seepage_accuracy);
    EXPECT_EQ(f.max_main_iterations, c.expected.max_main_iterations);
  }
}

TEST(Jittery, ASecondDifferenceAboveAUnitOfTheSixthDigit) {
  const struct {
    std::vector<double> values;
    bool jittery;
  } cases[] = {
      {{0.5, 0.5, 0.5}, false},       {{1, 2, 3, 4}, false},  // straight: no second difference
      {{0.9, 0.9000004, 0.9}, false},  // 8e-7 below a unit of 0.9's sixth digit
      {{0.9, 0.900001, 0.9}, true},    // 2e-6 above it
      {{1.0, 1.000004, 1.0}, false},   // the unit is 1e-5 from 1 on
      {{0, 0, 1e-300}, true},          // any change is above the digits of 1e-300
  };
  for (const auto& c : cases) EXPECT_EQ(jittery(c.values), c.jittery);
}

}  // namespace
}  // namespace vantrel
