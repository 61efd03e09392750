#include "solver/solve_set.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "output/set_report.h"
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

TEST_F(SolveSetFixture, ConvergesWithFBetweenEAndG) {
  record.h1_h = 0.7;
  solve_set(settings, record, streams);
  ASSERT_EQ(record.set_error, 0);
  EXPECT_GE(record.tf, 1);
  EXPECT_LT(record.tf, record.tg);
  EXPECT_EQ(record.hf_h, record.h1_h);  // F stands at the level of the drain
  EXPECT_GT(record.qci_kh, 0);
  streams.report_file.capture();
  streams.data_file.capture();
  write_set_report(1, settings, record, streams);
  const std::string& report = streams.report_file.text();
  EXPECT_EQ(report.find("Point F"), std::string::npos);
  EXPECT_NE(report.find("\nMain Iterations = 4\n"), std::string::npos);
  EXPECT_NE(report.find("\ntg = 1.37035\nti = 3.41578\ntf = 1.15833\nI1 = "), std::string::npos)
      << report;
  EXPECT_NE(report.find("\nqc/kh = 0.404273\nqci/kh = 0.0220734\nqd/kh = 0.411217\n"),
            std::string::npos);
  EXPECT_EQ(streams.data_file.text(),
            "1   10   1   5   1   0.7   0.404273   0.0220734   0.7   0.411217\n");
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
