/*
 * Runs solve_set on one example geometry, varied a little from test to test, and checks the record
 * it returns: convergence in two positions of F, the pass limit, a failed first pass, and what a
 * record inherits from the set before. A test adjusts settings, inputs or previous, calls solve()
 * and reads record and the captured streams. Some also pass the record on, to write_set_report or
 * carry_from.
 */
#include "solver/solve_set.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "model/carried_fields.h"
#include "output/set_report.h"
#include "streams/number_format.h"
#include "streams/streams.h"

namespace vantrel {
namespace {

struct SolveSetFixture : ::testing::Test {
  void SetUp() override {
    streams.capture_console();
    streams.trace_file.capture();
    streams.trace_file.set_precision(20);
    // The example geometry.
    inputs = {10, 1, 0.5, 5, 1, 0.5};
  }
  // Assigns only record: a second solve() does not make the first result the new previous, so a
  // test that wants this must copy it.
  void solve() {
    record = solve_set(settings, inputs, previous, streams.err, streams.trace_file, in_order);
  }
  Settings settings;
  SetInputs inputs;
  SetResult previous, record;
  Streams streams;
  InOrder in_order;
};

TEST_F(SolveSetFixture, ExampleConvergesWithFIsOnCE) {
  solve();
  EXPECT_EQ(record.set_error, 0);
  EXPECT_GE(record.main_iterations, 2);
  EXPECT_GT(record.qc_kh, 0);
  EXPECT_GT(record.qd_kh, 0);
  // Together with the next line this puts tf in (tc, 1), where qci_kh is zero; the next test has
  // tf in [1, tg) and a positive qci_kh.
  EXPECT_LT(record.tf, 1);
  EXPECT_GT(record.tf, record.tc);
  EXPECT_EQ(record.qci_kh, 0);
  EXPECT_EQ(streams.err.text(), "");
  EXPECT_EQ(streams.trace_file.text(), "");  // tracing off
}

TEST_F(SolveSetFixture, ConvergesWithFBetweenEAndG) {
  // This one change to the example moves tf from below 1 to above it.
  inputs.h1_h = 0.7;
  solve();
  ASSERT_EQ(record.set_error, 0);
  EXPECT_GE(record.tf, 1);
  EXPECT_LT(record.tf, record.tg);
  EXPECT_EQ(record.hf_h, inputs.h1_h);  // F stands at the level of the drain
  EXPECT_GT(record.qci_kh, 0);
  streams.report_file.capture();
  streams.data_file.capture();
  write_set_report(1, settings, inputs, record, streams.report_file, streams.data_file);
  const std::string& report = streams.report_file.text();
  EXPECT_EQ(report.find("Point F"), std::string::npos);
  // The newlines on both sides pin the match to a whole line, so 14 or 40 iterations would not
  // pass.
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
  // The loose accuracy above lets the integrals finish, while this tight one is not met in two
  // passes, so the pass limit is what ends the set.
  settings.seepage_accuracy = 1e-14;
  settings.trace = 1;
  solve();
  EXPECT_EQ(record.set_error, 1);
  EXPECT_EQ(record.main_iterations, 2);
  EXPECT_EQ(streams.err.text(),
            "\t\t\nERROR: 2 Main Iterations are already done...\nDiscountinuing this set...\n");
  std::istringstream trace(streams.trace_file.text());
  std::string first, second, rest;
  std::getline(trace, first);
  std::getline(trace, second);
  // A third read must fail: the trace holds one line for each of the two passes and nothing more.
  EXPECT_FALSE(std::getline(trace, rest));
  // The first pass starts from zero discharges: tc = (0.5/5.5)^2.
  const double ratio = 0.5 / 5.5;
  // rfind with position 0 can match only at the start, so this tests a prefix: the pass number,
  // then (1/11)^2, about 0.00826446.
  EXPECT_EQ(first.rfind("1   " + format_real(ratio * ratio, 15) + "   ", 0), 0u) << first;
  EXPECT_EQ(second.rfind("2   ", 0), 0u);
  int fields = 1;
  // Counts separators of three spaces, stepping past each one found; 12 separators make 13 fields.
  for (std::size_t at = 0; (at = second.find("   ", at)) != std::string::npos; at += 3) ++fields;
  EXPECT_EQ(fields, 13);
}

TEST_F(SolveSetFixture, FailedFirstPassKeepsZeroResults) {
  settings.max_main_iterations = 2;
  settings.accuracy = 1e-14;  // a singular half cannot finish within 50 pieces
  previous.qc_kh = 5;         // the set before: its results never show
  previous.tf = 3, previous.I1 = 11, previous.I3 = 13, previous.I5 = 15, previous.I10 = 20;
  solve();
  EXPECT_EQ(record.set_error, 1);
  EXPECT_EQ(record.main_iterations, 1);
  EXPECT_EQ(record.qc_kh, 0);
  EXPECT_EQ(record.qd_kh, 0);
  EXPECT_EQ(record.I3, 0);  // what the failing call leaves
  // What the pass had not reached is the set before's, and marked so.
  EXPECT_EQ(record.tf, 3);
  EXPECT_EQ(record.I1, 11);
  EXPECT_EQ(record.I5, 15);
  EXPECT_EQ(record.I10, 20);
  EXPECT_TRUE(needs_previous(record));
  // The failing call did write I3, though with 0, so its bit must be clear; otherwise carry_from
  // would replace that 0 with the 13 of the set before.
  EXPECT_EQ(record.inherited & carries_integral(3), 0u);
  // Solved without the set before, the same result follows from it by carry_from.
  const SetResult expected = record;
  // Copied before previous is reset, because carry_from needs the old values after the second
  // solve.
  const SetResult saved = previous;
  previous = SetResult();
  solve();
  const SetResult carried = carry_from(record, saved);
  EXPECT_EQ(carried.tf, expected.tf);
  EXPECT_EQ(carried.I3, expected.I3);
  EXPECT_EQ(carried.I5, expected.I5);
  EXPECT_EQ(carried.I10, expected.I10);
}

TEST_F(SolveSetFixture, ASetPastItsFirstPassNeedsNothingOfTheSetBefore) {
  // A marker value: if I5 were taken over from the set before, the last check would find 15.
  previous.I5 = 15;
  solve();
  ASSERT_EQ(record.set_error, 0);
  EXPECT_FALSE(needs_previous(record));
  EXPECT_NE(record.I5, 15);
}

}  // namespace
}  // namespace vantrel
