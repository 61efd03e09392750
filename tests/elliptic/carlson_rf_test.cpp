/*
 * Checks `rf` and `elliptic_f` against tabulated values, closed forms and the standard library's
 * elliptic integrals. Both report failure through a NumericError that the caller passes in, so the
 * domain test takes a fresh one for each bad triple. The last calls approach the domain limits
 * from outside and then sit exactly on them.
 */
#include "elliptic/carlson_rf.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vantrel {
namespace {

const double pi = std::acos(-1.0);

TEST(CarlsonRF, PublishedValues) {
  NumericError error;
  const struct {
    double x, y, z, value;
  } cases[] = {
      {1, 2, 0, 1.3110287771461},   // Carlson (1995), table 1
      {2, 3, 4, 0.58408284167715},  // Carlson (1995), table 1
      {0, 1, 1, pi / 2},
      {1, 1, 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(rf(c.x, c.y, c.z, error), c.value, 1e-13 * c.value)
        << c.x << "," << c.y << "," << c.z;
  }
  // Multiplying every argument by 4 halves the result, and rf(1, 1, 1) is 1; equality must be
  // exact here.
  EXPECT_EQ(rf(4, 4, 4, error), 0.5);
  EXPECT_FALSE(error.failed());
}

TEST(EllipticF, MatchesTheStandardLibrary) {
  NumericError error;
  for (double k = 0; k <= 0.99; k += 0.09) {
    EXPECT_NEAR(elliptic_f(pi / 2, k, error), std::comp_ellint_1(k), 1e-15 * std::comp_ellint_1(k));
    for (double phi = 0.1; phi < pi / 2; phi += 0.2) {
      const double expected = std::ellint_1(k, phi);
      EXPECT_NEAR(elliptic_f(phi, k, error), expected, 2e-15 * expected) << phi << " " << k;
    }
  }
  EXPECT_EQ(elliptic_f(0, 0.7, error), 0);
  EXPECT_NEAR(elliptic_f(pi / 2, 1 / std::sqrt(2.0), error), 1.8540746773014, 1e-13);
}

TEST(CarlsonRF, ArgumentsOutsideTheDomainAreTheFatalNumericError) {
  // In order: a negative argument, a pair summing to 0, an argument above 3e237, and a pair
  // summing to 2e-239, below 1.5e-238.
  const struct {
    double x, y, z;
  } cases[] = {{-1e-300, 1, 1}, {0, 0, 1}, {1, 1, 4e237}, {1e-239, 1e-239, 1}};
  for (const auto& c : cases) {
    NumericError error;
    EXPECT_TRUE(std::isnan(rf(c.x, c.y, c.z, error)));
    ASSERT_TRUE(error.failed()) << c.x << "," << c.y << "," << c.z;
    EXPECT_STREQ(error.message, "invalid arguments in rf");
  }
  NumericError error;
  // At k = 1.5 the term 1 - k² sin²φ is -1.25, so its root is not real.
  elliptic_f(pi / 2, 1.5, error);
  EXPECT_TRUE(error.failed());
  // The limits themselves pass.
  NumericError at_limits;
  EXPECT_GT(rf(0, 1.5e-238, 3e237, at_limits), 0);
  EXPECT_FALSE(at_limits.failed());
}

}  // namespace
}  // namespace vantrel
