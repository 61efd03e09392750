#include "solver/solve_set.h"

#include <gtest/gtest.h>

#include <sstream>

#include "streams/number_format.h"

namespace vantrel {
namespace {

struct SolveSetFixture : ::testing::Test {
  void SetUp() override {
    streams.capture_console();
    streams.trace_file.capture();
    streams.trace_file.set_precision(20);
    // The example geometry.
    record.L_h = 10;
    record.B_h = 1;
    record.L1_L = 0.5;
    record.L1_h = 5;
    record.b_h = 1;
    record.h1_h = 0.5;
  }
  Settings settings;
  CaseRecord record;
  Streams streams;
};

TEST_F(SolveSetFixture, ExampleConvergesWithFIsOnCE) {
  solve_set(settings, record, streams);
  EXPECT_EQ(record.set_error, 0);
  EXPECT_GE(record.main_iterations, 2);
  EXPECT_GT(record.qc_kh, 0);
  EXPECT_GT(record.qd_kh, 0);
  EXPECT_LT(record.tf, 1);
  EXPECT_GT(record.tf, record.tc);
  EXPECT_EQ(record.qci_kh, 0);
  EXPECT_EQ(streams.err.text(), "");
  EXPECT_EQ(streams.trace_file.text(), "");  // tracing off
}

TEST_F(SolveSetFixture, PassLimitWithTraceLines) {
  settings.max_main_iterations = 2;
  settings.accuracy = 0.5;
  settings.seepage_accuracy = 1e-14;
  settings.trace = 1;
  solve_set(settings, record, streams);
  EXPECT_EQ(record.set_error, 1);
  EXPECT_EQ(record.main_iterations, 2);
  EXPECT_EQ(streams.err.text(),
            "\t\t\nERROR: 2 Main Iterations are already done...\nDiscountinuing this set...\n");
  std::istringstream trace(streams.trace_file.text());
  std::string first, second, rest;
  std::getline(trace, first);
  std::getline(trace, second);
  EXPECT_FALSE(std::getline(trace, rest));
  // The first pass starts from zero discharges: tc = (0.5/5.5)^2.
  const double ratio = 0.5 / 5.5;
  EXPECT_EQ(first.rfind("1   " + format_real(ratio * ratio, 15) + "   ", 0), 0u) << first;
  EXPECT_EQ(second.rfind("2   ", 0), 0u);
  int fields = 1;
  for (std::size_t at = 0; (at = second.find("   ", at)) != std::string::npos; at += 3) ++fields;
  EXPECT_EQ(fields, 13);
}

TEST_F(SolveSetFixture, FailedFirstPassKeepsZeroResults) {
  settings.max_main_iterations = 2;
  settings.accuracy = 1e-14;  // a singular half cannot finish within 50 pieces
  record.qc_kh = 5;           // left over from an earlier set
  solve_set(settings, record, streams);
  EXPECT_EQ(record.set_error, 1);
  EXPECT_EQ(record.main_iterations, 1);
  EXPECT_EQ(record.qc_kh, 0);
  EXPECT_EQ(record.qd_kh, 0);
  EXPECT_EQ(record.I3, 0);  // what the failing call leaves
}

}  // namespace
}  // namespace vantrel
