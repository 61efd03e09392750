#include "solver/integrate.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vantrel {
namespace {

const char* const kWarning =
    "\t\t\nWARNING: Value of denomintor in function Integrate is very less.\n"
    "This may introduce unexpected error in the results...\n";
const char* const kError =
    "\t\t\nERROR: Value of denominator in function Integrate is now below 1.0e-100...\n"
    "Can't continue further.\n";

struct IntegrateFixture : ::testing::Test {
  void SetUp() override {
    err.capture();
    record.tc = 0.0210128;
    record.tg = 1.443;
    record.ti = 3.55429;
  }
  double d(double t) const {
    return std::sqrt(std::fabs((1 - t) * (record.ti - t) * (record.tg - t) * (record.tc - t) * t));
  }
  Settings settings;
  CaseRecord record;
  TextStream err;
  double J1 = -1, J2 = -1;
};

TEST_F(IntegrateFixture, SimpsonWeightsWithFourIntervals) {
  settings.points = 4;
  const double a = 0.2, b = 0.6, h = 0.1;
  const double w[] = {1, 4, 2, 4, 1};
  double e1 = 0, e2 = 0;
  for (int i = 0; i < 5; ++i) {
    const double t = i * h + a;
    e1 += w[i] / d(t);
    e2 += w[i] * t / d(t);
  }
  Integrate(a, b, J1, J2, settings, record, err);
  EXPECT_DOUBLE_EQ(J1, e1 * h / 3);
  EXPECT_DOUBLE_EQ(J2, e2 * h / 3);
  EXPECT_EQ(record.set_error, 0);
  EXPECT_EQ(err.text(), "");
}

TEST_F(IntegrateFixture, OddPointsUseOneIntervalMore) {
  double K1, K2;
  settings.points = 501;
  Integrate(0.2, 0.6, J1, J2, settings, record, err);
  settings.points = 502;
  Integrate(0.2, 0.6, K1, K2, settings, record, err);
  EXPECT_EQ(J1, K1);
  EXPECT_EQ(J2, K2);
}

TEST_F(IntegrateFixture, EmptyAndReversedIntervals) {
  Integrate(0.3, 0.3, J1, J2, settings, record, err);
  EXPECT_EQ(J1, 0);
  EXPECT_EQ(J2, 0);
  double K1, K2;
  Integrate(0.6, 0.2, J1, J2, settings, record, err);
  Integrate(0.2, 0.6, K1, K2, settings, record, err);
  EXPECT_NEAR(J1, -K1, 1e-13 * K1);
  EXPECT_NEAR(J2, -K2, 1e-13 * K2);
  EXPECT_EQ(record.set_error, 0);
}

TEST_F(IntegrateFixture, SampleOnARootStopsTheSet) {
  settings.points = 4;
  record.tc = 0.5;  // the middle sample of [0.25, 0.75]
  Integrate(0.25, 0.75, J1, J2, settings, record, err);
  EXPECT_EQ(record.set_error, 1);
  EXPECT_EQ(err.text(), std::string(kWarning) + kError);
}

TEST_F(IntegrateFixture, SmallDenominatorWarnsOncePerCall) {
  settings.points = 4;
  // Next to the root at 0 every sample has d near 1e-45: below the warning, above the error.
  Integrate(1e-90, 2e-90, J1, J2, settings, record, err);
  EXPECT_EQ(err.text(), kWarning);
  Integrate(1e-90, 2e-90, J1, J2, settings, record, err);
  EXPECT_EQ(err.text(), std::string(kWarning) + kWarning);
  EXPECT_EQ(record.set_error, 0);
  EXPECT_GT(J1, 0);
}

}  // namespace
}  // namespace vantrel
