// --error-estimate end to end: each error is the forward run at the finer settings against the
// run's own result, a set whose hf/h jitters between neighbours is flagged, the table is the
// same at every job count, and --sets is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run/scratch_run.h"

namespace {

using Rows = std::vector<std::map<std::string, std::string>>;

Rows table(const std::string& text) {
  auto cells = [](const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string cell;
    while (std::getline(in, cell, ',')) out.push_back(cell);
    if (!line.empty() && line.back() == ',') out.emplace_back();
    return out;
  };
  Rows rows;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  const std::vector<std::string> header = cells(line);
  while (std::getline(in, line)) {
    const std::vector<std::string> row = cells(line);
    rows.emplace_back();
    for (std::size_t i = 0; i < header.size() && i < row.size(); ++i)
      rows.back()[header[i]] = row[i];
  }
  return rows;
}

double real(const std::string& cell) {
  return std::strtod(cell.c_str(), nullptr);
}

const char* const kResults[] = {"qc_kh", "qci_kh", "hf_h", "qd_kh"};

// hf/h jitters on its fall at h1/h 1.65 (L/h 10) and is smooth at 0.5; the third set has its
// own settings, the fourth fails in the main iteration.
constexpr const char* kDeck =
    "[F 0\n"
    "10 1 0.5 1 1.65\n"
    "10 1 0.5 1 0.5\n"
    "[P 1000\n[A 3e-4\n"
    "3 1 0.5 1 0.5\n"
    "[I 2\n[A 0.5\n"
    "10 1 0.5 1 0.5\n";

// The same sets at the finer settings of the estimate.
constexpr const char* kFine =
    "[F 0\n[P 2000\n[A 1e-05\n[S 0.001\n[I 200\n"
    "10 1 0.5 1 1.65\n"
    "10 1 0.5 1 0.5\n"
    "[P 4000\n[A 3e-05\n"
    "3 1 0.5 1 0.5\n";

class ErrorEstimate : public ScratchRun {};

TEST_F(ErrorEstimate, ErrorsAreTheFinerRunsDifferenceAndJitterIsFlagged) {
  write("one/deck.in", kDeck);
  write("eight/deck.in", kDeck);
  write("fine/fine.in", kFine);
  ASSERT_EQ(shell("cd one && " + program() + " --jobs 1 --error-estimate deck.in >/dev/null"), 0);
  ASSERT_EQ(shell("cd eight && " + program() + " --jobs 8 --error-estimate deck.in >/dev/null"), 0);
  ASSERT_EQ(shell("cd fine && " + program() + " --tables fine.in >/dev/null 2>&1"), 0);
  const std::string errors = read("one/deck.errors.csv");
  EXPECT_EQ(errors, read("eight/deck.errors.csv"));
  EXPECT_NE(read("one/deck.run.json").find("\"name\": \"deck.errors.csv\", \"role\": \"errors\""),
            std::string::npos);

  const Rows rows = table(errors), own = table(read("one/deck.csv")),
             fine = table(read("fine/fine.csv"));
  ASSERT_EQ(rows.size(), 4u);
  for (std::size_t set = 0; set < 3; ++set) {
    EXPECT_EQ(rows[set].at("line"), own[set].at("line"));
    for (const char* r : kResults) {
      const double expected = std::fabs(real(fine[set].at(r)) - real(own[set].at(r)));
      EXPECT_EQ(real(rows[set].at(std::string(r) + "_error")), expected) << set << " " << r;
    }
  }
  const std::map<std::string, std::string> flags[] = {
      {{"qc_kh", "false"}, {"qci_kh", "false"}, {"hf_h", "true"}, {"qd_kh", "true"}},
      {{"qc_kh", "false"}, {"qci_kh", "false"}, {"hf_h", "false"}, {"qd_kh", "false"}},
      {{"qc_kh", "false"}, {"qci_kh", "false"}, {"hf_h", "false"}, {"qd_kh", "false"}},
      {{"qc_kh", ""}, {"qci_kh", ""}, {"hf_h", ""}, {"qd_kh", ""}}};
  for (std::size_t set = 0; set < 4; ++set) {
    for (const char* r : kResults) {
      EXPECT_EQ(rows[set].at(std::string(r) + "_jitter"), flags[set].at(r)) << set << " " << r;
    }
  }
  for (const char* r : kResults) EXPECT_EQ(rows[3].at(std::string(r) + "_error"), "");
}

TEST_F(ErrorEstimate, RefusedWithSetsAndWithoutItNoTableIsWritten) {
  write("deck.in", kDeck);
  EXPECT_EQ(run("--error-estimate --sets 1:2 deck.in"), 2);
  EXPECT_EQ(read("stderr.txt"),
            "vantrel: --error-estimate estimates every set of one run; --sets does not go with "
            "it\n");
  EXPECT_FALSE(exists("deck.out"));
  EXPECT_EQ(run("--tables deck.in"), 0);
  EXPECT_FALSE(exists("deck.errors.csv"));
}

}  // namespace
