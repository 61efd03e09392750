#include "solver/iterations.h"

#include <gtest/gtest.h>

#include <cmath>

#include "reference_quadrature.h"
#include "solver/integrate.h"

namespace vantrel {
namespace {

struct IterationsFixture : ::testing::Test {
  void SetUp() override {
    err.capture();
    // Parameters of the example set's last pass.
    record.tc = 0.0210128055783493;
    record.tg = 1.44299968088559;
    record.ti = 3.55429146776224;
  }
  Settings settings;
  CaseRecord record;
  TextStream err;
  double S1 = 7, S2 = 7;
};

TEST_F(IterationsFixture, AgreesWithAnIndependentQuadrature) {
  const double tc = record.tc, tg = record.tg, ti = record.ti;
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
      Iterations(iv.a, iv.b, S1, S2, settings, record, err);
      ReferencePair ref = reference_integrals(iv.a, iv.b, tc, tg, ti);
      EXPECT_NEAR(S1, ref.of_one, 5 * accuracy * ref.of_one) << iv.a << ".." << iv.b;
      EXPECT_NEAR(S2, ref.of_t, 5 * accuracy * std::fabs(ref.of_t)) << iv.a << ".." << iv.b;
    }
  }
  EXPECT_EQ(record.set_error, 0);
  EXPECT_EQ(err.text(), "");
}

TEST_F(IterationsFixture, LowerHalfGivesUpAfterFiftyPieces) {
  settings.accuracy = 1e-14;
  settings.max_main_iterations = 10000;
  Iterations(0, record.tc, S1, S2, settings, record, err);
  EXPECT_EQ(record.set_error, 1);
  EXPECT_EQ(S1, 0);
  EXPECT_EQ(S2, 0);
  EXPECT_EQ(err.text(),
            "\t\t\nError: 50 Iterations in function Iterations already performed\n"
            "Discountinuing this set...\n");
}

TEST_F(IterationsFixture, UpperHalfLimitKeepsEverySum) {
  // A smooth integrand: the lower half finishes, the upper half needs more than 2 pieces.
  record.tc = 0.1;
  record.tg = 5;
  record.ti = 6;
  settings.accuracy = 1e-12;
  settings.max_main_iterations = 2;
  Iterations(2, 3, S1, S2, settings, record, err);
  EXPECT_EQ(record.set_error, 1);
  EXPECT_EQ(err.text(),
            "\t\t\nError: 2 Iterations in function Iterations already performed\n"
            "Discountinuing this set...\n");
  // Both halves are in the sums: [2, 2.5] and the two upper pieces up to 2.875.
  ReferencePair covered = reference_integrals(2, 2.875, 0.1, 5, 6);
  EXPECT_NEAR(S1, covered.of_one, 1e-9 * covered.of_one);
  EXPECT_NEAR(S2, covered.of_t, 1e-9 * covered.of_t);
}

TEST_F(IterationsFixture, SecondPieceMayFinishAHalf) {
  record.tc = 0.1;
  record.tg = 5;
  record.ti = 6;
  settings.accuracy = 0.5;
  settings.max_main_iterations = 2;
  Iterations(2, 3, S1, S2, settings, record, err);
  EXPECT_EQ(record.set_error, 0);
}

TEST_F(IterationsFixture, IntegrateFailureLeavesTheDocumentedSums) {
  settings.points = 4;
  settings.accuracy = 0.5;
  // In the lower half: the first piece [0.125, 0.25] of [0, 0.5] starts on the root tc.
  record.tc = 0.125;
  Iterations(0, 0.5, S1, S2, settings, record, err);
  EXPECT_EQ(record.set_error, 1);
  EXPECT_EQ(S1, 7);
  EXPECT_EQ(S2, 7);

  // In the upper half: the second piece [2.75, 2.875] of [2, 3] ends on the root tg.
  record = CaseRecord();
  record.tc = 0.1;
  record.tg = 2.875;
  record.ti = 6;
  double J1, J2;
  Integrate(2.5, 2.75, J1, J2, settings, record, err);
  Iterations(2, 3, S1, S2, settings, record, err);
  EXPECT_EQ(record.set_error, 1);
  EXPECT_EQ(S1, J1);
  EXPECT_EQ(S2, J2);
}

TEST_F(IterationsFixture, EmptyIntervals) {
  Iterations(2, 2, S1, S2, settings, record, err);  // not a root: nothing to integrate
  EXPECT_EQ(record.set_error, 0);
  EXPECT_EQ(S1, 0);
  EXPECT_EQ(S2, 0);
  Iterations(1, 1, S1, S2, settings, record, err);  // on a root: the denominator error
  EXPECT_EQ(record.set_error, 1);
}

}  // namespace
}  // namespace vantrel
