/*
 * Holds Integrate to a Simpson sum written out here, bit for bit, and then checks its edges: odd
 * point counts, empty and reversed intervals, samples on a root, and the two denominator limits.
 * The helper simpson can add up the same rule in five orders; Order::program alone is compared
 * with Integrate, while the others prove that the chosen cases can tell one rounding from another.
 * Messages gather in a captured stream over successive calls, so the tests compare its whole text.
 */
#include "solver/integrate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace vantrel {
namespace {

const std::string kWarning =
    "\t\t\nWARNING: Value of denomintor in function Integrate is very less.\n"
    "This may introduce unexpected error in the results...\n";
const std::string kError =
    "\t\t\nERROR: Value of denominator in function Integrate is now below 1.0e-100...\n"
    "Can't continue further.\n";

// Compares representations, not values: unlike ==, it tells 0.0 from -0.0 and accepts a NaN with
// the same bits.
bool same_bits(double x, double y) {
  return std::memcmp(&x, &y, sizeof x) == 0;
}

/// Ways of computing Simpson's sums: the program's, and rearrangements that are the same rule
/// in exact arithmetic.
enum class Order { program, product_from_t, sample_from_interval, reversed_sum, scaled_after };

struct Sums {
  double J1, J2;
};

// Needs n even, since the weights run 1, 4, 2, ..., 4, 1: for n = 4 they are 1 4 2 4 1, times h /
// 3. J1 sums 1 / d and J2 sums t / d, where d is the square root of |p|.
Sums simpson(double a, double b, int n, const Roots& r, Order order) {
  const double h = (b - a) / n;
  std::vector<double> terms1, terms2;
  for (int i = 0; i <= n; ++i) {
    const double t = order == Order::sample_from_interval ? a + i * (b - a) / n : i * h + a;
    // Floating-point products are not associative, so the order of these factors decides the last
    // bits of d.
    const double p = order == Order::product_from_t
                         ? t * (1 - t) * (r.tc - t) * (r.tg - t) * (r.ti - t)
                         : (1 - t) * (r.ti - t) * (r.tg - t) * (r.tc - t) * t;
    const double d = std::sqrt(std::fabs(p));
    const double w = (i == 0 || i == n) ? 1 : (i % 2 != 0 ? 4 : 2);
    // The weights are powers of two, so multiplying by them adds no rounding of its own.
    terms1.push_back(w * (1 / d));
    terms2.push_back(w * (t / d));
  }
  if (order == Order::reversed_sum) {
    std::reverse(terms1.begin(), terms1.end());
    std::reverse(terms2.begin(), terms2.end());
  }
  double s1 = 0, s2 = 0;
  for (std::size_t k = 0; k < terms1.size(); ++k) {
    s1 = s1 + terms1[k];
    s2 = s2 + terms2[k];
  }
  if (order == Order::scaled_after) return {s1 * h / 3, s2 * h / 3};
  // Rounds 1.0 / 3.0 and then its product with h; scaled_after rounds s * h first and the division
  // last.
  const double factor = (1.0 / 3.0) * h;
  return {s1 * factor, s2 * factor};
}

struct IntegrateFixture : ::testing::Test {
  void SetUp() override { err.capture(); }
  Settings settings;
  Roots roots{0.0210128, 1.443, 3.55429};
  TextStream err;
  // Starting at -1 lets a test that expects 0 see that the call really wrote it.
  double J1 = -1, J2 = -1;
};

TEST_F(IntegrateFixture, SimpsonSumsInTheProgramsOrderToTheBit) {
  const struct {
    double a, b;
    int points;
  } cases[] = {{0.2, 0.6, 4}, {0.03, 0.5, 6}, {1.5, 3.2, 10}, {0.2, 0.6, 500}, {0.03, 0.97, 30000}};
  // Each rearrangement must change the bits of some case, or this test could not catch it.
  for (Order other : {Order::product_from_t, Order::sample_from_interval, Order::reversed_sum,
                      Order::scaled_after}) {
    bool told_apart = false;
    for (const auto& c : cases) {
      const Sums mine = simpson(c.a, c.b, c.points, roots, Order::program);
      const Sums theirs = simpson(c.a, c.b, c.points, roots, other);
      told_apart = told_apart || !same_bits(mine.J1, theirs.J1) || !same_bits(mine.J2, theirs.J2);
    }
    EXPECT_TRUE(told_apart) << static_cast<int>(other);
  }
  for (const auto& c : cases) {
    // The counts in the table are even. An odd one would be raised by one inside Integrate and no
    // longer match the n given to simpson.
    settings.points = c.points;
    const Sums expected = simpson(c.a, c.b, c.points, roots, Order::program);
    EXPECT_TRUE(Integrate(c.a, c.b, roots, settings, J1, J2, err));
    EXPECT_TRUE(same_bits(J1, expected.J1)) << c.points << ": " << J1 << " " << expected.J1;
    EXPECT_TRUE(same_bits(J2, expected.J2)) << c.points << ": " << J2 << " " << expected.J2;
  }
  EXPECT_EQ(err.text(), "");
}

TEST_F(IntegrateFixture, OddPointsUseOneIntervalMore) {
  double K1, K2;
  settings.points = 501;
  Integrate(0.2, 0.6, roots, settings, J1, J2, err);
  settings.points = 502;
  Integrate(0.2, 0.6, roots, settings, K1, K2, err);
  EXPECT_EQ(J1, K1);
  EXPECT_EQ(J2, K2);
}

TEST_F(IntegrateFixture, EmptyAndReversedIntervals) {
  // Here h is 0 and every sample lies at 0.3, off the roots, so finite sums are multiplied by
  // zero.
  EXPECT_TRUE(Integrate(0.3, 0.3, roots, settings, J1, J2, err));
  EXPECT_EQ(J1, 0);
  EXPECT_EQ(J2, 0);
  double K1, K2;
  EXPECT_TRUE(Integrate(0.6, 0.2, roots, settings, J1, J2, err));
  EXPECT_TRUE(Integrate(0.2, 0.6, roots, settings, K1, K2, err));
  // Reversal makes h negative and visits the samples from the other end, so rounding differs and
  // only a tolerance can hold. K1 and K2 are positive, as the tolerance must be, because t > 0
  // here.
  EXPECT_NEAR(J1, -K1, 1e-13 * K1);
  EXPECT_NEAR(J2, -K2, 1e-13 * K2);
}

TEST_F(IntegrateFixture, SampleOnARootStopsTheSet) {
  settings.points = 4;
  roots.tc = 0.5;  // the middle sample of [0.25, 0.75]
  // With 4 points h is 0.125, so sample 2 is exactly 2 * 0.125 + 0.25 = 0.5 and d is exactly 0.
  // That is below both limits, hence both messages, the warning first.
  EXPECT_FALSE(Integrate(0.25, 0.75, roots, settings, J1, J2, err));
  EXPECT_EQ(err.text(), kWarning + kError);
}

TEST_F(IntegrateFixture, SmallDenominatorWarnsOncePerCall) {
  settings.points = 4;
  // Next to the root at 0 every sample has d near 1e-45: below the warning, above the error.
  EXPECT_TRUE(Integrate(1e-90, 2e-90, roots, settings, J1, J2, err));
  EXPECT_EQ(err.text(), kWarning);
  EXPECT_TRUE(Integrate(1e-90, 2e-90, roots, settings, J1, J2, err));
  // The second call warns again on the same stream: the limit of one warning holds per call,
  // however many samples are small.
  EXPECT_EQ(err.text(), kWarning + kWarning);
  EXPECT_GT(J1, 0);
}

TEST_F(IntegrateFixture, ThresholdsAreStrict) {
  // On an empty interval at t every sample lies at t, and with the three roots at 1 the
  // polynomial is t itself (1 - t rounds to 1): t = D * D gives the denominator D exactly.
  roots = {1, 1, 1};
  // Each limit is tried at its exact value and at the next double below it, so a test with <= in
  // place of < would fail: 1e-100 still completes with a warning, its lower neighbour does not.
  const struct {
    double d;
    std::string messages;
    bool completes;
  } cases[] = {
      {1e-40, "", true},
      {std::nextafter(1e-40, 0.0), kWarning, true},
      {1e-100, kWarning, true},
      {std::nextafter(1e-100, 0.0), kWarning + kError, false},
  };
  for (int points : {4, 6, 500}) {
    settings.points = points;
    for (const auto& c : cases) {
      const double t = c.d * c.d;
      // Confirms that squaring and taking the root gives back D to the last bit; otherwise the
      // case would not sit on its limit.
      ASSERT_EQ(std::sqrt(std::fabs((1 - t) * (1 - t) * (1 - t) * (1 - t) * t)), c.d);
      TextStream messages;
      messages.capture();
      EXPECT_EQ(Integrate(t, t, roots, settings, J1, J2, messages), c.completes) << c.d;
      EXPECT_EQ(messages.text(), c.messages) << c.d << " with " << points << " points";
    }
  }
}

}  // namespace
}  // namespace vantrel
