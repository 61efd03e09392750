/*
 * Checks no_drain_comparison through the text it writes, for the discharge and for the free
 * surface tables. The fixture's run captures both streams and makes the call, and the tests then
 * read the result back from the report and surface text. The discharge is compared with a separate
 * fixed-point solution, while the tables are checked for their headings, end rows, row count and
 * behaviour at extreme tolerances.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "pipeline/table_steps.h"
#include "streams/streams.h"

namespace vantrel {
namespace {

struct NoDrainFixture : ::testing::Test {
  // Tests set the tolerance and point count in settings before calling this. Those that call it in
  // a loop need each capture to start from empty text, or they would read the first result again.
  void run(double L_h, double B_h) {
    streams.report_file.capture();
    streams.surface_file.capture();
    record.L_h = L_h;
    record.B_h = B_h;
    NumericError error;
    InOrder in_order;
    EXPECT_TRUE(no_drain_comparison(settings, record, streams.report_file, streams.surface_file,
                                    error, in_order));
  }
  double reported_q() {
    const std::string& text = streams.report_file.text();
    return std::stod(text.substr(text.find("qc/kh = ") + 8));
  }
  Settings settings;
  SetInputs record;
  Streams streams;
};

/// Q = K(k')/K(k) with k = a/(a + L), a = B/2 + Q, iterated to the last digit.
double exact_discharge(double L_h, double B_h) {
  // Starting from 0 needs B_h above 0, or k would be 0 and K(k') infinite. For L_h = 10 and B_h =
  // 1 the first pass has a = 0.5 and k = 0.0476, which gives about 2.82.
  double Q = 0;
  for (int i = 0; i < 10000; ++i) {
    const double a = 0.5 * B_h + Q;
    const double k = a / (a + L_h);
    const double next = std::comp_ellint_1(std::sqrt(1 - k * k)) / std::comp_ellint_1(k);
    if (next == Q) break;
    Q = next;
  }
  return Q;
}

TEST_F(NoDrainFixture, DischargeMatchesAnIndependentSolution) {
  const struct { double L_h, B_h; } cases[] = {{10, 1}, {20, 10}, {0.5, 2}, {100, 0.1}};
  for (const auto& c : cases) {
    for (double accuracy : {0.01, 1e-6}) {
      settings.seepage_accuracy = accuracy;
      run(c.L_h, c.B_h);
      const double exact = exact_discharge(c.L_h, c.B_h);
      // The bound is relative to the exact value; its second term leaves room for the rounding of
      // the printed number.
      EXPECT_NEAR(reported_q(), exact, 2 * accuracy * exact + 1e-5 * exact)
          << c.L_h << " " << c.B_h;
    }
  }
}

TEST_F(NoDrainFixture, TablesWithTwoPoints) {
  settings.surface_points = 2;
  run(10, 1);
  const std::string& report = streams.report_file.text();
  EXPECT_EQ(report.rfind("\nCorresponding values without intermediate drain...\nqc/kh = ", 0), 0u);
  const std::string tail =
      report.substr(report.find("\nFree Surface without intermediate drain..."));
  EXPECT_EQ(
      tail.rfind("\nFree Surface without intermediate drain...\n   x/L     y/h\n0.0   0.0\n0.5   ",
                 0),
      0u);
  // The last row ends without a line feed, so these ten characters close the text.
  EXPECT_EQ(tail.substr(tail.size() - 10), "\n1.0   1.0");
  const std::string& surface = streams.surface_file.text();
  EXPECT_EQ(surface.rfind("\nFree Surf. W/o Int. drain...\nx/L     1-y/h\n0.0   1.0\n0.5   ", 0),
            0u);
  EXPECT_EQ(surface.substr(surface.size() - 10), "\n1.0   0.0");
}

TEST_F(NoDrainFixture, RowsFollowTheSamplingRule) {
  for (int points : {20, 7}) {
    settings.surface_points = points;
    run(10, 1);
    const std::string& surface = streams.surface_file.text();
    int rows = 0;
    for (char c : surface) rows += c == '\n';
    // Three line feeds come from the blank line, title and header, points - 1 from the computed
    // rows and one from the 0.0 row: 23 for 20 points.
    EXPECT_EQ(rows, 3 + points - 1 + 1) << points;
    EXPECT_NE(surface.find(points == 20 ? "\n0.975   " : "\n0.857143   "), std::string::npos);
  }
}

TEST_F(NoDrainFixture, SineAboveOneIsClampedToTheEndOfTheRange) {
  // With a loose tolerance the last pass lowers Q and the outer rows pass the last r.
  settings.seepage_accuracy = 0.5;
  settings.surface_points = 100;
  run(1, 1);
  // The arcsine of a value above 1 is NaN, which would show up here as text.
  EXPECT_EQ(streams.report_file.text().find("nan"), std::string::npos);
  EXPECT_NE(streams.report_file.text().find("\n0.99   1\n"), std::string::npos);
}

TEST_F(NoDrainFixture, TightestToleranceStillEnds) {
  settings.seepage_accuracy = 1e-14;
  // An iteration that never met this tolerance would hang here, so reaching the check is the main
  // point; the value itself is not compared.
  run(1e20, 1e-8);
  EXPECT_NE(streams.report_file.text().find("qc/kh = "), std::string::npos);
}

}  // namespace
}  // namespace vantrel
