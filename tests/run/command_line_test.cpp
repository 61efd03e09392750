// What each option does to a run of the built program, through a POSIX shell.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "scratch_run.h"

namespace fs = std::filesystem;

namespace {

using CommandLine = ScratchRun;

// A malformed option is refused with status 2, before or after the input's name, and before an
// output file is made. The deck itself is good, so the option is the sole cause of the refusal.
TEST_F(CommandLine, MalformedOptionCreatesNothing) {
  write("in", "[P 20\n10 1 0.5 1 0.5\n");
  for (const char* args :
       {"--jobs 0 in", "--sets 5:2 in", "--sets x in", "-j in", "in --jobs 4", "in -j4", "-q in"}) {
    EXPECT_EQ(run(args), 2) << args;
    EXPECT_EQ(read("stdout.txt"), "") << args;
    std::string err = read("stderr.txt");
    // The message must name the option right after the program's name, hence the dash in the
    // prefix, and must fit on one line.
    EXPECT_EQ(err.rfind("vantrel: -", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(fs::exists(dir_ / "in.out") || fs::exists(dir_ / "in.dat")) << args;
    // The three entries are the deck, stdout.txt and stderr.txt; a file under some other name
    // would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3) << args;
  }
}

TEST_F(CommandLine, HelpVersionAndCount) {
  EXPECT_EQ(run("--help"), 0);
  EXPECT_NE(read("stdout.txt").find("--jobs N"), std::string::npos);
  EXPECT_EQ(run("--version"), 0);
  EXPECT_EQ(read("stdout.txt").rfind("vantrel ", 0), 0u);

  // Two sets count: the one with B/h 0 is rejected, and the closing "1 2" is too short to be a
  // set. The [T 1 is there to show that counting makes no trace file either.
  write("in", "[T 1\n10 1 0.5 1 0.5\n10 0 0.5 1 0.5\n[P 20\n10 1 0.5 1 0.5\n1 2\n");
  EXPECT_EQ(run("--count-sets in"), 0);
  EXPECT_EQ(read("stdout.txt"), "2\n");
  EXPECT_EQ(read("stderr.txt"), "");
  for (const char* made : {"in.out", "in.dat", "in.fs", "in.trc"}) {
    EXPECT_FALSE(fs::exists(dir_ / made)) << made;
  }
  // The open failure goes to stdout as plain text with status 1, unlike the status 2 of a
  // malformed option.
  EXPECT_EQ(run("--count-sets missing"), 1);
  EXPECT_EQ(read("stdout.txt"), "Unable to Open File missing for Input.\n");
}

TEST_F(CommandLine, DescribeWritesNoFile) {
  ASSERT_EQ(run("--version"), 0);
  // The line feed that ends the version line is still in this text; the comparison below cuts it
  // off with size() - 1.
  const std::string version = read("stdout.txt").substr(8);  // after "vantrel "
  EXPECT_EQ(run("--describe"), 0);
  const std::string json = read("stdout.txt");
  EXPECT_EQ(json.rfind("{\n  \"schema\": 1,\n  \"program\": \"vantrel\",\n  \"version\": \"" +
                           version.substr(0, version.size() - 1) + "\",\n",
                       0),
            0u)
      << json;
  // The upper limit of b/h depends on other ratios, so "max" is null and the limit is given as an
  // expression. With L_h 20 and L1_h 10 it would be 10.
  EXPECT_NE(json.find("\n    {\"order\": 4, \"name\": \"b_h\", \"label\": \"b/h\", \"min\": 0, "
                      "\"min_included\": false, \"max\": null, \"max_included\": true, "
                      "\"max_expression\": \"L_h - L1_h\", "),
            std::string::npos);
  // The units before the tables, a unit or a physical value a line.
  EXPECT_NE(json.find("\n    {\"quantity\": \"length\", \"name\": \"ft\", \"label\": \"ft\", "
                      "\"factor\": 0.3048, \"system\": \"ft\", \"pint\": \"foot\"},\n"),
            std::string::npos);
  EXPECT_NE(json.find("\n    {\"name\": \"qc\", \"quantity\": \"discharge\", \"ratio\": "
                      "\"qc_kh\", \"over\": [\"k\", \"h\"], "),
            std::string::npos);
  // The tables' columns last, each list on one line; the find table's with its placeholders.
  EXPECT_NE(json.find("\n  \"tables\": {\n    \"results\": [\"set\", \"line\", \"L_h\", "),
            std::string::npos);
  // Compared with the tail of the text, so the test also holds the tables to being the last
  // member.
  const std::string end =
      "\n    \"surfaces\": [\"set\", \"table\", \"x_L\", \"one_minus_y_h\"],\n    \"find\": "
      "[\"set\", \"line\", \"kind\", \"RATIO\", \"RATIO_end\", \"RATIO_low\", \"RATIO_high\", "
      "\"resolved\", \"error\", \"RESULT\", \"OTHER_RESULTS\", \"case\", \"passes\", \"note\"],\n"
      "    \"samples\": [\"set\", \"line\", \"pass\", \"answer\", \"RATIO\", \"qc_kh\", "
      "\"qci_kh\", "
      "\"hf_h\", \"qd_kh\", \"case\", \"passes\", \"status\"],\n"
      "    \"errors\": [\"set\", \"line\", \"qc_kh_error\", \"qc_kh_jitter\", \"qci_kh_error\", "
      "\"qci_kh_jitter\", \"hf_h_error\", \"hf_h_jitter\", \"qd_kh_error\", \"qd_kh_jitter\"]\n  "
      "}\n}\n";
  EXPECT_EQ(json.substr(json.size() - end.size()), end);
  EXPECT_EQ(read("stderr.txt"), "");
  // The two entries are stdout.txt and stderr.txt, which the run's redirection makes.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

TEST_F(CommandLine, ClosedStandardStreamsLeaveTheFilesAlone) {
  // A closed descriptor 0, 1 or 2 would be taken by the next file opened, and console text
  // would land in it.
  write("in", "[P 20\n[A 0.01\n[N 3\n[T 1\n10 1 0.5 1 0.5\n10 0 0.5 1 0.5\n[I 2\n8 1 0.5 1 0.5\n");
  // The run with open streams gives the reference. Its files are read at once, because the runs
  // below write to the same names. [T 1 is needed for in.trc to exist, and the rejected set gives
  // the console something to say.
  ASSERT_EQ(run("-j 1 in"), 0);
  const std::string files[] = {"in.out", "in.dat", "in.fs", "in.trc"};
  std::string expected[4];
  for (int i = 0; i < 4; ++i) expected[i] = read(files[i]);
  // Different descriptors are left free in turn, so that the next file opened could land on 0, 1
  // or 2.
  for (const char* closed : {"<&- >&- 2>&-", ">&-", "2>&-", "<&- >&-"}) {
    for (const char* jobs : {"-j 1", "-j 3"}) {
      ASSERT_EQ(run(std::string(jobs) + " in", closed), 0) << closed;
      for (int i = 0; i < 4; ++i) EXPECT_EQ(read(files[i]), expected[i]) << closed << files[i];
    }
  }
}

// Without the double dash, a word that starts with a dash would be taken for an option and
// refused. The outputs still take their names from the input, dash included.
TEST_F(CommandLine, NameAfterDoubleDashMayStartWithADash) {
  write("-in", "[P 20\n[A 0.01\n[N 3\n10 1 0.5 1 0.5\n");
  EXPECT_EQ(run("-j 2 -- -in"), 0);
  EXPECT_TRUE(fs::exists(dir_ / "-in.dat"));
}

TEST_F(CommandLine, ConsoleInterleavingIsTheSameForEveryJobCount) {
  // Warnings, errors, rejections and saved sets on one file, as a terminal shows them.
  write("in",
        "[P 20\n[A 0.01\n[N 3\n20 2 0.3 14 0.25\n10 0 0.5 1 0.5\n10 1 0.5 1 0.5\n[I 2\n"
        "8 1 0.5 1 0.5\n[I 100\n[T 1\n12 1 0.6 4.8 0.5\n15 1 0.4 2 0.75\n");
  // The second redirection duplicates the first, so both streams write to one open file at one
  // shared offset and their order is kept.
  ASSERT_EQ(run("-j 1 in", ">one.txt 2>&1"), 0);
  const std::string one = read("one.txt");
  // Makes sure that the deck does bring out the error text; otherwise the comparisons below could
  // pass without testing it.
  EXPECT_NE(one.find("ERROR: Value of denominator"), std::string::npos);
  // The deck holds five sets that are not rejected, so 2 jobs are fewer than the sets and 8 are
  // more.
  for (const char* jobs : {"2", "8"}) {
    ASSERT_EQ(run(std::string("-j ") + jobs + " in", ">many.txt 2>&1"), 0);
    EXPECT_EQ(read("many.txt"), one) << jobs;
  }
}

// Reads a file of the source tree by its full path, since the runs work in a scratch directory. A
// file that cannot be opened gives an empty text.
std::string read_source(const std::string& relative) {
  std::ifstream in(std::string(VANTREL_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(CommandLine, FilesReachTheDiskBeforeTheConsoleSaysSaved) {
  // The report shares the console's file: its last table row must come before " saved".
  write("in", read_source("tests/golden/series/series.in") + "[N 3\n[A 0.5\n[I 2\n8 1 0.5 1 0.5\n");
  ASSERT_EQ(run("-j 1 in /dev/stdout x.dat x.fs", "2>&1 | cat >one.txt"), 0);
  const std::string one = read("one.txt");
  // The end of the table's last row must be followed directly by " saved": a report still held in
  // a buffer at that moment would put other text between them.
  EXPECT_NE(one.find("\n1.0   1.0 saved\n"), std::string::npos);
  for (const char* jobs : {"2", "8"}) {
    ASSERT_EQ(run(std::string("-j ") + jobs + " in /dev/stdout x.dat x.fs", "2>&1 | cat >many.txt"),
              0);
    EXPECT_EQ(read("many.txt"), one) << jobs;
  }
}

// Counts occurrences that do not overlap, going on after the end of each match: "aa" is found once
// in "aaa". `what` must not be empty, or the search would never move on.
std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

TEST_F(CommandLine, AnOutputThatIsTheConsolesFileIsWrittenThroughTheConsole) {
  // Reopened, such an output would be truncated under the console's text and written at an
  // offset of its own, or interleaved with it by whichever flushed first.
  std::string deck = "[P 20\n[A 0.01\n[N 4\n[T 1\n";
  // The first ratio runs from 8 to 14 and starts again with the eighth set, so neighbouring sets
  // differ and two that changed places would show.
  for (int set = 0; set < 30; ++set) deck += std::to_string(8 + set % 7) + " 1 0.5 1 0.5\n";
  write("in", deck);
  // The names stand in the order report, .dat, .fs, trace. In the /dev/stderr case the reports are
  // in all.txt while the " saved" lines go to out.txt, hence 30 and 0. Where no trace name is
  // given, the traces go to a file of their own and count 0 here, although the deck has [T 1.
  const struct {
    const char* names;
    const char* redirect;  // all.txt: the console's file
    std::size_t reports, saved, traces;
  } cases[] = {
      {"/dev/stdout /dev/null /dev/null", ">all.txt 2>&1", 30, 30, 0},
      {"/dev/stdout /dev/null /dev/null", ">all.txt", 30, 30, 0},
      {"/dev/stdout /dev/null /dev/stdout", "2>&1 | cat >all.txt", 30, 30, 0},
      {"/dev/stderr x.dat x.fs", ">out.txt 2>all.txt", 30, 0, 0},
      {"x.out x.dat x.fs /dev/stdout", ">all.txt", 0, 30, 30},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.names) + " " + c.redirect;
    std::string one;
    for (const char* jobs : {"1", "2", "8"}) {
      ASSERT_EQ(run(std::string("-j ") + jobs + " in " + c.names, c.redirect), 0) << what;
      const std::string all = read("all.txt");
      EXPECT_EQ(count(all, "Input set no. "), c.reports) << what;
      EXPECT_EQ(count(all, " saved\n"), c.saved) << what;
      EXPECT_EQ(count(all, "Tracing on for input set no. "), c.traces) << what;
      // The heading of the trace table is expected once for all 30 traced sets, not once a set.
      EXPECT_EQ(count(all, "\ni   tc   tf  tg  ti  qc_kh"), c.traces > 0 ? 1u : 0u) << what;
      // The run with one job comes first and becomes the reference for 2 and 8 jobs.
      if (one.empty()) one = all;
      EXPECT_EQ(all, one) << what << " at -j " << jobs;
    }
  }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Left out under the address and thread sanitizers, which reserve far more address space than the
// limit below allows.
TEST_F(CommandLine, ThreadsThatCannotBeMadeLeaveTheRunToThoseThatCould) {
  // An address-space limit that leaves room for a few thread stacks only.
  write("in", read_source("examples/example.in"));
  ASSERT_EQ(run("-j 1 in", ">one.txt 2>&1"), 0);
  // Console text and files are read before the second run, which writes the same in.out, in.dat
  // and in.fs.
  const std::string one = read("one.txt") + read("in.out") + read("in.dat") + read("in.fs");
  // The limit is in KiB, so about 117 MiB. With the 8 MiB thread stacks usual on Linux, 64 threads
  // would need 512 MiB, so some cannot be made. The run must still end with status 0 and the same
  // text.
  EXPECT_EQ(shell("ulimit -v 120000 && " + program() + " -j 64 in >many.txt 2>&1"), 0);
  EXPECT_EQ(read("many.txt") + read("in.out") + read("in.dat") + read("in.fs"), one);
}
#endif

}  // namespace
