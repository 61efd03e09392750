/*
 * Checks what write_set_report puts in the report and the row it adds to the data file, using a
 * hand-filled record so that no solver has to run. The fixture captures both streams before each
 * test, and the tests compare whole texts or search them for rows. They cover a set that
 * succeeded, one that failed, and the rows that depend on where tf lies.
 */
#include "output/set_report.h"

#include <gtest/gtest.h>

#include "streams/streams.h"

namespace vantrel {
namespace {

const SetInputs kInputs{10, 1, 0.5, 5, 1, 0.5};

SetResult filled_record() {
  SetResult r;
  r.tc = 0.02, r.tg = 1.4, r.ti = 3.5, r.tf = 0.8;
  r.I1 = 1, r.I2 = 2, r.I3 = 3, r.I4 = 4, r.I5 = 5, r.I6 = 6, r.I7 = 7, r.I8 = 8, r.I9 = 9;
  // A third has no finite decimal form, so the expected 0.333333 pins the report to six
  // significant digits.
  r.I10 = 1.0 / 3.0;
  r.qc_kh = 0.25, r.qci_kh = 0, r.hf_h = 0.5, r.qd_kh = 0.75;
  r.main_iterations = 4;
  return r;
}

struct SetReportFixture : ::testing::Test {
  void SetUp() override {
    streams.report_file.capture();
    streams.data_file.capture();
  }
  Settings settings;
  Streams streams;
};

TEST_F(SetReportFixture, SuccessfulSet) {
  write_set_report(3, settings, kInputs, filled_record(), streams.report_file, streams.data_file);
  EXPECT_EQ(streams.report_file.text(),
            "\n\n*****\nInput set no. 3\nL/h = 10\nB/h = 1\nL1/L = 0.5\nL1/h = 5\nb/h = 1\n"
            "h1/h = 0.5\nAccuracy = 0.0001\nPoints = 500\nSeepage Accuracy = 0.01\n"
            "Main Iterations = 4\nMax. Main Iterations = 100\nTrace is = off\ntc = 0.02\n"
            "tg = 1.4\nti = 3.5\ntf = 0.8\nPoint F lies between C & E.\nI1 = 1\nI2 = 2\nI3 = 3\n"
            "I4 = 4\nI5 = 5\nI6 = 6\nI7 = 7\nI8 = 8\nI9 = 9\nI10 = 0.333333\nqc/kh = 0.25\n"
            "hf/h = 0.5\nqd/kh = 0.75\n");
  // The data row leaves out L1/L but carries both qci/kh (0) and hf/h (0.5), of which the report
  // prints only one.
  EXPECT_EQ(streams.data_file.text(), "3   10   1   5   1   0.5   0.25   0   0.5   0.75\n");
}

TEST_F(SetReportFixture, FailedSetWithTraceOnAndTinyAccuracy) {
  SetResult r = filled_record();
  r.set_error = 1;
  r.tf = 2;  // F between G and I: qci/kh in place of hf/h
  r.qci_kh = 0.125;
  settings.trace = 1;
  settings.accuracy = 1e-14;
  write_set_report(1, settings, kInputs, r, streams.report_file, streams.data_file);
  const std::string& text = streams.report_file.text();
  // rfind from position 0 can match only at the start, so the error line must directly follow the
  // set number.
  EXPECT_EQ(text.rfind("\n\n*****\nInput set no. 1\nThere was error in this set...\nL/h = 10\n", 0),
            0u);
  // The exponent is expected with three digits, where printf commonly gives 1e-14.
  EXPECT_NE(text.find("\nAccuracy = 1e-014\n"), std::string::npos);
  EXPECT_NE(text.find("\nTrace is = on\n"), std::string::npos);
  EXPECT_NE(text.find("\ntf = 2\nPoint F lies between G & I.\nI1 = 1\n"), std::string::npos);
  EXPECT_NE(text.find("\nqc/kh = 0.25\nqci/kh = 0.125\nqd/kh = 0.75\n"), std::string::npos);
  EXPECT_EQ(streams.data_file.text(),
            "1   10   1   5   1   0.5   0.25   0.125   0.5   0.75  Error...\n");
}

// With tg at 1.4, a tf of exactly 1 or 1.4 gets no point F row: its text runs straight from tf to
// I1. Only the tf below 1 gets hf/h.
TEST_F(SetReportFixture, PointFRowsAtTheirBoundaries) {
  const struct {
    double tf;
    const char* rows;  // from row 19 (tf) to row 21 (I1)
    const char* row32;
  } cases[] = {
      {0.999, "\ntf = 0.999\nPoint F lies between C & E.\nI1 = ", "\nhf/h = "},
      {1, "\ntf = 1\nI1 = ", "\nqci/kh = "},
      {1.4, "\ntf = 1.4\nI1 = ", "\nqci/kh = "},  // equal to tg
      {1.5, "\ntf = 1.5\nPoint F lies between G & I.\nI1 = ", "\nqci/kh = "},
  };
  for (const auto& c : cases) {
    // New streams for each case keep a row written by an earlier one from satisfying the searches.
    Streams fresh;
    fresh.report_file.capture();
    fresh.data_file.capture();
    SetResult r = filled_record();
    r.tf = c.tf;
    write_set_report(1, settings, kInputs, r, fresh.report_file, fresh.data_file);
    const std::string& text = fresh.report_file.text();
    EXPECT_NE(text.find(c.rows), std::string::npos) << c.tf;
    EXPECT_NE(text.find(std::string("\nqc/kh = 0.25") + c.row32), std::string::npos) << c.tf;
  }
}

}  // namespace
}  // namespace vantrel
