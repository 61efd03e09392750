// --find end to end: each row of the find table checked by forward runs of the program at its
// ends, the same bytes at every job count, the run's own files not written, and the refusals
// of malformed options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run/scratch_run.h"
#include "streams/shortest_real.h"

namespace vantrel {
namespace {

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> out(1);
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') {
      quoted = !quoted;  // no doubled quotes in these notes
    } else if (c == separator && !quoted) {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

/// A CSV file as rows of named cells.
std::vector<std::map<std::string, std::string>> table(const std::string& text) {
  std::vector<std::map<std::string, std::string>> rows;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  const std::vector<std::string> header = split(line, ',');
  while (std::getline(in, line)) {
    const std::vector<std::string> cells = split(line, ',');
    std::map<std::string, std::string> row;
    for (std::size_t i = 0; i < header.size() && i < cells.size(); ++i) row[header[i]] = cells[i];
    rows.push_back(row);
  }
  return rows;
}

double real(const std::string& cell) {
  return std::strtod(cell.c_str(), nullptr);
}

struct FindCase {
  const char* name;
  const char* set;     // the set's five values; the deck also switches T, F and W on
  const char* find;    // RATIO=LO:HI
  const char* target;  // RESULT=VALUE
  const char* extra;   // further options
  const char* kinds;   // of the rows, in order
  const char* resolved;
  const char* note;            // in the note of every row
  const char* solved_at = "";  // the settings of the last pass, when refined
  const char* settings = "";   // the deck's own, before the set
};

// The set of the one root, and the set at L/h 10 whose hf/h jitters on its fall.
constexpr const char* kShort = "3 1 0.5 1 0.5";
constexpr const char* kTen = "10 1 0.5 1 0.5";

const FindCase kCases[] = {
    {"one root", kShort, "L_h=3:300", "qc_kh=0.3", "", "root", "true", "on the two sides"},
    {"a smooth root and a jittering one", kTen, "h1_h=0:1.75", "hf_h=0.95", "", "root root",
     "true false", ""},
    {"every step jumps", kTen, "h1_h=-2:-1.6", "hf_h=0.8", "", "root", "false", "within its error"},
    {"no root", kShort, "L_h=3:300", "qc_kh=0.9", "", "none", "", " over L_h 3 to 300"},
    {"the plateau of hf/h", kShort, "L_h=3:300", "hf_h=0.5", "", "interval", "true",
     "hf_h equals the target exactly"},
    {"partly below L/h's bound, a sample failing", kShort, "L_h=1:300", "hf_h=0.5", "", "interval",
     "true",
     "the rest of L_h 1 to 300 is outside the reader's bounds (0 < L_h <= 1e+20, b_h <= L_h - "
     "L1_h); 1 of 65 samples failed: WARNING: Value of denomintor"},
    {"partly above b/h's bound", kTen, "b_h=0.1:6", "qd_kh=0.6", "", "root", "true",
     "the rest of b_h 0.1 to 6 is outside the reader's bounds (0 < b_h <= L_h - L1_h)"},
    {"half the samples failing", kTen, "h1_h=1.5:2.5", "hf_h=0.95", "", "root", "false",
     "32 of 65 samples failed: ERROR: 100 Main Iterations are already done... Discountinuing "
     "this set..."},
    {"B/h", kTen, "B_h=0.1:10", "qc_kh=0.4", "", "root", "true", ""},
    {"L1/L", kTen, "L1_L=0.1:0.85", "qd_kh=0.5", "--tolerance 1e-9", "root", "true", ""},
    // At 1e-12 the result's rounding makes several crossings of one root; finer settings
    // take them within the tolerance.
    {"refined", kTen, "B_h=0.1:10", "qc_kh=0.4", "--tolerance 1e-12 --refine", "root", "true",
     "refined 1 time up to P 2000, A 1e-05, S 0.001, I 200: every root resolved",
     "[P 2000\n[A 1e-05\n[S 0.001\n[I 200\n"},
    // At A 1e-7 the finer settings fail wherever they are tried: the error is unknown, so the
    // two crossings are neither one root nor jumps.
    {"the finer settings failing", kShort, "L_h=3:300", "qc_kh=0.3", "--tolerance 1e-12 --refine",
     "root root", "true true", "its error unknown: the finer settings fail here", "[A 1e-07\n",
     "[A 1e-07\n"},
};

class Find : public ScratchRun {
 protected:
  /// The set with the value of `ratio` replaced.
  static std::string set_with(const std::string& set, const std::string& ratio, double value) {
    static const char* const names[] = {"L_h", "B_h", "L1_L", "b_h", "h1_h"};
    std::vector<std::string> values = split(set, ' ');
    for (std::size_t i = 0; i < 5; ++i) {
      if (ratio == names[i]) values[i] = shortest_real(value);
    }
    std::string line;
    for (const std::string& v : values) line += (line.empty() ? "" : " ") + v;
    return line;
  }

  /// The results table of forward runs of `set` at each value of `ratio`.
  std::vector<std::map<std::string, std::string>> forward(const std::string& set,
                                                          const std::string& ratio,
                                                          const std::vector<double>& values,
                                                          const std::string& settings = "") {
    std::string deck = "[F 0\n[W 0\n" + settings;
    for (const double v : values) deck += set_with(set, ratio, v) + "\n";
    write("forward/f.in", deck);
    EXPECT_EQ(shell("cd forward && " + program() + " --tables f.in >/dev/null 2>&1"), 0);
    return table(read("forward/f.csv"));
  }

  /// Checks each row against forward runs: a root's ends lie on both sides of the target and,
  /// resolved, within the tolerance; a jump's sides further apart than its error; an interval's
  /// ends on the target exactly; the results at a row's value are the forward run's.
  void check_rows(const FindCase& c, const std::string& ratio, const std::string& result,
                  double target, double tolerance,
                  const std::vector<std::map<std::string, std::string>>& rows) {
    std::vector<double> values;
    for (const auto& row : rows) {
      if (row.at("kind") == "none") continue;
      for (const char* column : {"", "_end", "_low", "_high"}) {
        const std::string& cell = row.at(ratio + column);
        values.push_back(cell.empty() ? real(row.at(ratio)) : real(cell));
      }
    }
    const auto runs = forward(c.set, ratio, values, c.solved_at);
    ASSERT_EQ(runs.size(), values.size());
    std::size_t at = 0;
    for (const auto& row : rows) {
      if (row.at("kind") == "none") continue;
      SCOPED_TRACE(row.at("kind") + " at " + row.at(ratio));
      const auto& own = runs[at];
      for (const char* column : {"qc_kh", "qci_kh", "hf_h", "qd_kh", "case", "passes"}) {
        EXPECT_EQ(row.at(column), own.at(column)) << column;
      }
      const double low = real(row.at(ratio + "_low")), high = real(row.at(ratio + "_high"));
      const double f_at = real(own.at(result)) - target;
      const double f_end = real(runs[at + 1].at(result)) - target;
      const double f_low = real(runs[at + 2].at(result)) - target;
      const double f_high = real(runs[at + 3].at(result)) - target;
      auto close = [tolerance](double a, double b) {
        return b - a <= tolerance * std::max({1.0, std::fabs(a), std::fabs(b)});
      };
      // An interval is resolved when both its edges are.
      const bool within =
          row.at("kind") == "interval"
              ? close(low, real(row.at(ratio))) && close(real(row.at(ratio + "_end")), high)
              : close(low, high);
      EXPECT_EQ(row.at("resolved") == "true", within);
      if (row.at("kind") == "root" && within) {
        EXPECT_LE(f_low * f_high, 0);
      } else if (row.at("kind") == "root") {
        EXPECT_LE(low, real(row.at(ratio)));
        EXPECT_GE(high, real(row.at(ratio)));
      } else if (row.at("kind") == "jump") {
        EXPECT_LT(f_at * f_end, 0);
        EXPECT_GT(std::fabs(f_end - f_at), real(row.at("error")));
      } else {
        EXPECT_EQ(f_at, 0);
        EXPECT_EQ(f_end, 0);
        if (low < real(row.at(ratio))) {
          EXPECT_NE(f_low, 0);
        }
        if (high > real(row.at(ratio + "_end"))) {
          EXPECT_NE(f_high, 0);
        }
      }
      at += 4;
    }
  }
};

TEST_F(Find, EachRowCheckedByForwardRunsAtEveryJobCount) {
  for (const FindCase& c : kCases) {
    SCOPED_TRACE(c.name);
    write("x.in", std::string("[T 1\n[F 1\n[W 1\n") + c.settings + c.set + "\n");
    const std::string args =
        std::string("--find ") + c.find + " --target " + c.target + " " + c.extra + " x.in";
    ASSERT_EQ(run("--jobs 8 " + args), 0);
    const std::string csv = read("x.find.csv"), out = read("stdout.txt"), err = read("stderr.txt");
    ASSERT_EQ(run("--jobs 1 " + args), 0);
    EXPECT_EQ(read("x.find.csv"), csv);
    EXPECT_EQ(read("stdout.txt"), out);
    EXPECT_EQ(read("stderr.txt"), err);
    // Only the find table and the record: no report, data, free-surface or trace file.
    for (const char* name : {"x.out", "x.dat", "x.fs", "x.trc", "x.csv"})
      EXPECT_FALSE(exists(name));
    EXPECT_NE(read("x.run.json").find("\"name\": \"x.find.csv\", \"role\": \"find\""),
              std::string::npos);

    const auto rows = table(csv);
    std::string kinds, resolved;
    int roots = 0;
    bool failures = false;
    for (const auto& row : rows) {
      kinds += (kinds.empty() ? "" : " ") + row.at("kind");
      if (row.at("kind") != "none") resolved += (resolved.empty() ? "" : " ") + row.at("resolved");
      roots += row.at("kind") == "root" || row.at("kind") == "interval";
      EXPECT_NE(row.at("note").find(c.note), std::string::npos) << row.at("note");
      failures = row.at("note").find(" samples failed: ") != std::string::npos;
    }
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(resolved, c.resolved);
    EXPECT_EQ(out, "For Input Set No. 1 ... " + std::to_string(roots) +
                       (roots == 1 ? " root\n" : " roots\n"));
    // The failed samples told in the notes, and on one line of standard error.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), failures ? 1 : 0) << err;

    const std::string find = c.find, target = c.target;
    const std::string ratio = find.substr(0, find.find('='));
    const std::string result = target.substr(0, target.find('='));
    const std::string extra = c.extra;
    const std::size_t given = extra.find("--tolerance ");
    const double tolerance = given == std::string::npos ? 1e-6 : real(extra.substr(given + 12));
    check_rows(c, ratio, result, real(target.substr(target.find('=') + 1)), tolerance, rows);
  }
}

TEST_F(Find, SamplesTableHoldsEveryPassOfEverySet) {
  const struct {
    const char* name;
    const char* deck;
    const char* args;
    // Per set and pass: "set:pass:answer" and the count of each status.
    std::map<std::string, std::map<std::string, int>> statuses;
  } cases[] = {
      // Set 1: the range partly below L/h's bound, one sample failing; set 2: wholly outside.
      {"failing and outside",
       "3 1 0.5 1 0.5\n1000 1 0.5 400 0.5\n",
       "--find L_h=1:300 --target hf_h=0.5",
       {{"1:0:true", {{"solved", 64}, {"failed", 1}}}, {"2:0:true", {{"outside", 65}}}}},
      {"refined once",
       "10 1 0.5 1 0.5\n",
       "--find B_h=0.1:10 --target qc_kh=0.4 --tolerance 1e-12 --refine",
       {{"1:0:false", {{"solved", 65}}}, {"1:1:true", {{"solved", 65}}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write("x.in", c.deck);
    const std::string args = std::string(c.args) + " x.in";
    ASSERT_EQ(run("--jobs 8 " + args), 0);
    const std::string samples = read("x.samples.csv");
    ASSERT_EQ(run("--jobs 1 " + args), 0);
    EXPECT_EQ(read("x.samples.csv"), samples);
    const std::string find = std::string(c.args).substr(std::string("--find ").size());
    const std::string ratio = find.substr(0, find.find('='));
    EXPECT_EQ(samples.substr(0, samples.find('\n')),
              "set,line,pass,answer," + ratio + ",qc_kh,qci_kh,hf_h,qd_kh,case,passes,status");
    EXPECT_NE(read("x.run.json")
                  .find("\"name\": \"x.samples.csv\", \"role\": \"samples\", \"size\": " +
                        std::to_string(samples.size()) + ","),
              std::string::npos);

    const auto rows = table(samples);
    std::map<std::string, std::map<std::string, int>> statuses;
    std::vector<double> solved_at;
    std::vector<std::map<std::string, std::string>> solved;
    for (const auto& row : rows) {
      ++statuses[row.at("set") + ":" + row.at("pass") + ":" + row.at("answer")][row.at("status")];
      EXPECT_EQ(row.at("qc_kh").empty(), row.at("status") != "solved");
      if (row.at("set") == "1" && row.at("pass") == "0" && row.at("status") == "solved") {
        solved_at.push_back(real(row.at(ratio)));
        solved.push_back(row);
      }
    }
    EXPECT_EQ(statuses, c.statuses);
    // The results at the first pass's samples are those of forward runs there.
    const auto runs = forward(split(c.deck, '\n')[0], ratio, solved_at);
    ASSERT_EQ(runs.size(), solved.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
      for (const char* column : {"qc_kh", "qci_kh", "hf_h", "qd_kh", "case", "passes"}) {
        EXPECT_EQ(solved[i].at(column), runs[i].at(column)) << column << " at " << solved_at[i];
      }
    }
  }
}

TEST_F(Find, TableThatCannotBeOpenedStopsBeforeTheSearch) {
  write("x.in", std::string(kShort) + "\n");
  for (const char* table : {"find", "samples"}) {
    SCOPED_TRACE(table);
    const std::string name = std::string("x.") + table + ".csv";
    std::filesystem::create_directory(dir_ / name);
    EXPECT_EQ(run("--find L_h=3:300 --target qc_kh=0.3 x.in"), 1);
    EXPECT_EQ(read("stdout.txt"), "Unable to Open File " + name + " for " +
                                      (table == std::string("find") ? "Find" : "Samples") +
                                      " Table Output.\n");
    // Neither table is left, nor a record.
    for (const char* other : {"x.find.csv", "x.samples.csv", "x.run.json"}) {
      if (other != name) {
        EXPECT_FALSE(exists(other)) << other;
      }
    }
    std::filesystem::remove(dir_ / name);
  }
}

TEST_F(Find, ARootAtTheRangeEnd) {
  // The target is the result at L/h 3 itself, the range's lower end.
  const auto at_three = forward(kShort, "L_h", {3});
  ASSERT_EQ(at_three.size(), 1u);
  write("x.in", std::string(kShort) + "\n");
  ASSERT_EQ(run("--find L_h=3:300 --target qc_kh=" + at_three[0].at("qc_kh") + " x.in"), 0);
  const auto rows = table(read("x.find.csv"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("kind"), "root");
  EXPECT_EQ(rows[0].at("L_h"), "3");
  EXPECT_EQ(rows[0].at("L_h_low"), "3");
  EXPECT_EQ(rows[0].at("L_h_high"), "3");
  EXPECT_EQ(rows[0].at("resolved"), "true");
}

TEST_F(Find, MalformedOptionsRefusedWithOneLine) {
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"--find L_x=3:300 --target qc_kh=0.3 x.in",
       "--find expects RATIO=LO:HI, RATIO one of L_h B_h L1_L b_h h1_h and LO, HI numbers "
       "(--find L_h=3:300)"},
      {"--find L_h=3:x --target qc_kh=0.3 x.in",
       "--find expects RATIO=LO:HI, RATIO one of L_h B_h L1_L b_h h1_h and LO, HI numbers "
       "(--find L_h=3:300)"},
      {"--find L_h=300:3 --target qc_kh=0.3 x.in",
       "--find L_h=300:3: LO must be below HI (--find L_h=3:300)"},
      {"--find=L_h=3:3 --target qc_kh=0.3 x.in",
       "--find L_h=3:3: LO must be below HI (--find L_h=3:300)"},
      {"--find L_h=-5:0 --target qc_kh=0.3 x.in",
       "--find L_h=-5:0: the range lies wholly outside the bounds of L_h (see vantrel "
       "--describe)"},
      {"--find h1_h=101:300 --target qc_kh=0.3 x.in",
       "--find h1_h=101:300: the range lies wholly outside the bounds of h1_h (see vantrel "
       "--describe)"},
      {"--find L_h=3:300 --target tc=0.3 x.in",
       "--target expects RESULT=VALUE, RESULT one of qc_kh qci_kh hf_h qd_kh and VALUE a number "
       "(--target qc_kh=0.3)"},
      {"--find L_h=3:300 --target=qc_kh=0.3x x.in",
       "--target expects RESULT=VALUE, RESULT one of qc_kh qci_kh hf_h qd_kh and VALUE a number "
       "(--target qc_kh=0.3)"},
      {"--find L_h=3:300 --target qc_kh=0.3 --tolerance 0 x.in",
       "--tolerance expects a relative tolerance, 1e-12 to 0.1 (--tolerance 1e-6)"},
      {"--find L_h=3:300 x.in", "--find needs --target RESULT=VALUE (--target qc_kh=0.3)"},
      {"--target qc_kh=0.3 --refine x.in", "--target, --tolerance and --refine go with --find"},
      {"--find L_h=3:300 --target qc_kh=0.3 --sets 1:2 x.in",
       "--find searches every set of one input; --sets does not go with it"},
      {"--find L_h=3:300 --target qc_kh=0.3 x.in y.in",
       "--find takes one input file; the find table is named after it"},
      {"--find L_h=3:300 --target qc_kh=0.3 x.in --refine",
       "--refine after a file name: options come before the names (-- makes it a name)"},
      {"--target qc_kh=0.3 --find", "--find needs a value (see vantrel --help)"},
  };
  write("x.in", std::string(kShort) + "\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(run(c.args), 2);
    EXPECT_EQ(read("stderr.txt"), std::string("vantrel: ") + c.message + "\n");
    EXPECT_EQ(read("stdout.txt"), "");
    EXPECT_FALSE(exists("x.find.csv"));
  }
}

}  // namespace
}  // namespace vantrel
