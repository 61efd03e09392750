#include "solver/iterations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "reference_quadrature.h"
#include "solver/integrate.h"

namespace vantrel {
namespace {

struct IterationsFixture : ::testing::Test {
  void SetUp() override { err.capture(); }
  bool iterations(double a, double b) {
    end = Iterations(a, b, roots, settings, S1, S2, err);
    return end == IterationsEnd::done;
  }
  IterationsEnd end = IterationsEnd::done;
  Settings settings;
  // Parameters of the example set's last pass.
  Roots roots{0.0210128055783493, 1.44299968088559, 3.55429146776224};
  // A smooth integrand on [2, 3]: the lower half finishes in a few pieces.
  const Roots smooth{0.1, 5, 6};
  TextStream err;
  double S1 = 7, S2 = 7;
};

TEST_F(IterationsFixture, AgreesWithAnIndependentQuadrature) {
  const double tc = roots.tc, tg = roots.tg, ti = roots.ti;
  const struct {
    double a, b;
  } intervals[] = {
      {0, tc},    {tc, 1},   {tg, ti},  // both ends roots
      {0.857, 1}, {1, tg},              // case CE: [tf, 1], [1, tg]
      {1, 1.2},   {1.2, tg},            // case EG
      {tg, 2.5},                        // case GI, and a free-surface point
      {tc, 0.3},                        // a free-surface point of CDE
  };
  for (double accuracy : {1e-4, 1e-6}) {
    settings.accuracy = accuracy;
    for (const auto& iv : intervals) {
      EXPECT_TRUE(iterations(iv.a, iv.b));
      ReferencePair ref = reference_integrals(iv.a, iv.b, tc, tg, ti);
      EXPECT_NEAR(S1, ref.of_one, 5 * accuracy * ref.of_one) << iv.a << ".." << iv.b;
      EXPECT_NEAR(S2, ref.of_t, 5 * accuracy * std::fabs(ref.of_t)) << iv.a << ".." << iv.b;
    }
  }
  EXPECT_EQ(err.text(), "");
}

TEST_F(IterationsFixture, LowerHalfGivesUpAfterFiftyPieces) {
  settings.accuracy = 1e-14;
  settings.max_main_iterations = 10000;
  EXPECT_FALSE(iterations(0, roots.tc));
  EXPECT_EQ(S1, 0);
  EXPECT_EQ(S2, 0);
  EXPECT_EQ(err.text(),
            "\t\t\nError: 50 Iterations in function Iterations already performed\n"
            "Discountinuing this set...\n");
}

TEST_F(IterationsFixture, UpperHalfLimitKeepsEverySum) {
  // The upper half needs more than 2 pieces.
  roots = smooth;
  settings.accuracy = 1e-12;
  settings.max_main_iterations = 2;
  EXPECT_FALSE(iterations(2, 3));
  EXPECT_EQ(err.text(),
            "\t\t\nError: 2 Iterations in function Iterations already performed\n"
            "Discountinuing this set...\n");
  // Both halves are in the sums: [2, 2.5] and the two upper pieces up to 2.875.
  ReferencePair covered = reference_integrals(2, 2.875, 0.1, 5, 6);
  EXPECT_NEAR(S1, covered.of_one, 1e-9 * covered.of_one);
  EXPECT_NEAR(S2, covered.of_t, 1e-9 * covered.of_t);
}

TEST_F(IterationsFixture, PieceWhoseShareIsExactlyTheAccuracyFinishesItsHalf) {
  // The upper half of [2, 3] starts with the pieces [2.5, 2.75] and [2.75, 2.875]; with two
  // pieces allowed, the second must finish it.
  roots = smooth;
  settings.max_main_iterations = 2;
  double A1, A2, B1, B2;
  ASSERT_TRUE(Integrate(2.5, 2.75, roots, settings, A1, A2, err));
  ASSERT_TRUE(Integrate(2.75, 2.875, roots, settings, B1, B2, err));
  const double share = std::max(std::fabs(B1 / (A1 + B1)), std::fabs(B2 / (A2 + B2)));
  settings.accuracy = share;
  EXPECT_TRUE(iterations(2, 3));
  EXPECT_EQ(err.text(), "");
  settings.accuracy = std::nextafter(share, 0.0);
  EXPECT_FALSE(iterations(2, 3));
  EXPECT_EQ(err.text(),
            "\t\t\nError: 2 Iterations in function Iterations already performed\n"
            "Discountinuing this set...\n");
}

TEST_F(IterationsFixture, IntegrateFailureLeavesTheDocumentedSums) {
  settings.points = 4;
  settings.accuracy = 0.5;
  // In the lower half: the first piece [0.125, 0.25] of [0, 0.5] starts on the root tc.
  roots.tc = 0.125;
  EXPECT_FALSE(iterations(0, 0.5));
  EXPECT_EQ(end, IterationsEnd::failed_unwritten);
  EXPECT_EQ(S1, 7);
  EXPECT_EQ(S2, 7);

  // In the upper half: the second piece [2.75, 2.875] of [2, 3] ends on the root tg.
  roots = {0.1, 2.875, 6};
  double J1, J2;
  ASSERT_TRUE(Integrate(2.5, 2.75, roots, settings, J1, J2, err));
  EXPECT_FALSE(iterations(2, 3));
  EXPECT_EQ(end, IterationsEnd::failed);
  EXPECT_EQ(S1, J1);
  EXPECT_EQ(S2, J2);
}

TEST_F(IterationsFixture, EmptyIntervals) {
  EXPECT_TRUE(iterations(2, 2));  // not a root: nothing to integrate
  EXPECT_EQ(S1, 0);
  EXPECT_EQ(S2, 0);
  EXPECT_FALSE(iterations(1, 1));  // on a root: the denominator error
}

}  // namespace
}  // namespace vantrel
