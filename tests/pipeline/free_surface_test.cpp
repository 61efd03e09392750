#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "pipeline/table_steps.h"
#include "solver/solve_set.h"
#include "streams/number_format.h"
#include "streams/streams.h"

namespace vantrel {
namespace {

struct FreeSurfaceFixture : ::testing::Test {
  /// Solves the example geometry with the given h1/h, ready for the profiles.
  void solve(double h1_h) {
    streams.capture_console();
    streams.report_file.capture();
    streams.surface_file.capture();
    inputs = {10, 1, 0.5, 5, 1, h1_h};
    record = solve_set(settings, inputs, SetResult(), streams.err, streams.trace_file, in_order);
    ASSERT_EQ(record.set_error, 0);
  }
  std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
  }
  /// The profiles of the solved set; false when they failed.
  bool profiles(long long number, ParallelFor& parallel) {
    return free_surface_profiles(number, settings, inputs, record, streams.report_file,
                                 streams.surface_file, streams.err, parallel);
  }
  bool profiles(long long number) { return profiles(number, in_order); }
  Settings settings;
  SetInputs inputs;
  SetResult record;
  Streams streams;
  InOrder in_order;
};

TEST_F(FreeSurfaceFixture, SamplingRule) {
  const struct {
    int surface_points;
    double first, last;
  } cases[] = {{2, 0.5, 0.5}, {10, 0.1, 0.9}, {20, 0.01, 0.99}, {21, 1.0 / 21, 20.0 / 21}};
  for (const auto& c : cases) {
    settings.surface_points = c.surface_points;
    solve(0.5);
    profiles(1);
    std::vector<std::string> report = lines(streams.report_file.text());
    std::vector<std::string> surface = lines(streams.surface_file.text());
    const std::size_t rows = static_cast<std::size_t>(c.surface_points - 1);
    // Report: blank, CDE title, header, 0.0 row, rows, 1.0 row, blank, GHI title, header, ...
    ASSERT_EQ(report.size(), 2 * (rows + 4) + 2) << c.surface_points;
    EXPECT_EQ(report[4].substr(0, report[4].find(' ')), format_real(c.first, 6));
    EXPECT_EQ(report[3 + rows].substr(0, report[3 + rows].find(' ')), format_real(c.last, 6));
    EXPECT_EQ(report[4 + rows], "1.0   1.0");
    EXPECT_EQ(report[9 + rows].substr(0, report[9 + rows].find(' ')), format_real(c.first, 6));
    // Surface: 2 blanks, title, header, 0.0 row, CDE rows, 2 drain rows, GHI rows, 1.0 row,
    // blank.
    ASSERT_EQ(surface.size(), 2 * rows + 9) << c.surface_points;
    EXPECT_EQ(surface[5 + rows], "0.5   0.5");
    EXPECT_EQ(surface[6 + rows], "0.6   0.5");
    EXPECT_EQ(surface[7 + 2 * rows], "1.0   0.0");
    EXPECT_EQ(streams.surface_file.text().substr(streams.surface_file.text().size() - 2), "\n\n");
  }
}

TEST_F(FreeSurfaceFixture, LevelDrainSwitchesTheGhiTable) {
  for (double h1_h : {1.0, std::nextafter(1.0, 0.0)}) {
    const bool level = h1_h == 1.0;
    solve(h1_h);
    profiles(1);
    const std::string& report = streams.report_file.text();
    EXPECT_NE(report.find(level ? "   xh/L2   yh/h\n" : "   xh/L2   yh/(h-h1)\n"),
              std::string::npos);
    // The first GHI row of both files: Y itself, or (1 - Y)(1 - h1/h).
    std::string ghi = report.substr(report.find("\n0.0   0.0", report.find("GHI")) + 11);
    const double Y = std::stod(ghi.substr(ghi.find("   ") + 3));
    const std::string& surface = streams.surface_file.text();
    std::size_t first_ghi = surface.find('\n', surface.find("\n0.6   ") + 1) + 1;
    const double column = std::stod(surface.substr(surface.find("   ", first_ghi) + 3));
    // Just below 1 the (h-h1) formula divides by nearly 0: Y is large, the column is not.
    const double expected = level ? Y : (1 - Y) * (1 - h1_h);
    EXPECT_NEAR(column, expected, 1e-5 * std::fabs(expected)) << h1_h;
  }
}

TEST_F(FreeSurfaceFixture, FailureStopsBothTablesAtOnce) {
  solve(0.5);
  settings.accuracy = 1e-14;  // the first CDE point's upper half needs more than 2 pieces
  settings.max_main_iterations = 2;
  EXPECT_FALSE(profiles(4));
  EXPECT_EQ(streams.report_file.text(), "\nFree Surface CDE...\n   xd/L1     yd/h1\n0.0   0.0");
  EXPECT_EQ(streams.surface_file.text(), "\n\nSet No. 4\nx/L     (1-y/h)\n0.0   1.0");
}

/// Runs the points backwards on the calling thread: any order must give the same output.
class Backwards : public ParallelFor {
 public:
  void run(int count, const std::function<bool(int)>& body) override {
    for (int i = count - 1; i >= 0; --i) body(i);
  }
};

TEST_F(FreeSurfaceFixture, FailureAtTheFirstGhiPointKeepsTheCdeTable) {
  Backwards backwards;
  for (ParallelFor* parallel :
       {static_cast<ParallelFor*>(&in_order), static_cast<ParallelFor*>(&backwards)}) {
    solve(0.5);
    // Moving the root tg onto the first GHI point's end makes that point's interval an empty
    // one on a root.
    const double hb = 0.5 * inputs.B_h;
    const double X = surface_fraction(settings, 1);
    const double v = (hb + X * (inputs.L_h - inputs.b_h - inputs.L1_h) + record.qd_kh + inputs.b_h +
                      inputs.L1_h) /
                     (hb + record.qc_kh + inputs.L1_h);
    record.tg = v * v;
    EXPECT_FALSE(profiles(2, *parallel));
    EXPECT_EQ(streams.err.text(),
              "\t\t\nWARNING: Value of denomintor in function Integrate is very less.\n"
              "This may introduce unexpected error in the results...\n"
              "\t\t\nERROR: Value of denominator in function Integrate is now below 1.0e-100...\n"
              "Can't continue further.\n");
    const std::string& report = streams.report_file.text();
    const std::string ghi_start =
        "\n1.0   1.0\n\nFree Surface GHI...\n   xh/L2   yh/(h-h1)\n0.0   0.0";
    ASSERT_GT(report.size(), ghi_start.size());
    EXPECT_EQ(report.substr(report.size() - ghi_start.size()), ghi_start);
    EXPECT_EQ(lines(report).size(), 4 + 19 + 5u);  // CDE title and rows, then the GHI header
    const std::string& surface = streams.surface_file.text();
    EXPECT_EQ(surface.substr(surface.size() - 20), "\n0.5   0.5\n0.6   0.5");
    EXPECT_EQ(lines(surface).size(), 5 + 19 + 2u);  // the CDE rows and the drain's two rows
  }
}

TEST_F(FreeSurfaceFixture, DrainAtTheBottomGivesAFlatCdeSurface) {
  settings.surface_points = 2;
  solve(0.0);
  profiles(1);
  EXPECT_NE(streams.report_file.text().find("yd/h1\n0.0   0.0\n0.5   nan\n1.0   1.0\n"),
            std::string::npos);
  EXPECT_NE(streams.surface_file.text().find("(1-y/h)\n0.0   1.0\n0.25   1\n0.5   1\n"),
            std::string::npos);
}

}  // namespace
}  // namespace vantrel
