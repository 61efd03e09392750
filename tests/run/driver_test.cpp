// End-to-end runs of the built program in scratch directories.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>

#include "scratch_run.h"

namespace fs = std::filesystem;

namespace {

// Heading line of the data file, matched byte for byte, so a change in its spacing shows up here.
const char* const kHeader =
    "Set_No.   L_h  B_h   L1_h   b_h   h1_h   qc_kh   qci_kh   hf_h   qd_kh\n";
// Three settings and one set that is accepted and saved. The set's five numbers follow the
// header's columns after Set_No., so L/h is 10 and B/h is 1. Tracing stays off unless a test adds
// "[T 1".
const char* const kQuickSet = "[P 20\n[A 0.01\n[N 2\n10 1 0.5 1 0.5\n";

using Driver = ScratchRun;

TEST_F(Driver, NoArgumentReadsVantrelIn) {
  write("Vantrel.in", kQuickSet);
  EXPECT_EQ(run(""), 0);
  EXPECT_EQ(read("stdout.txt"),
            "\nInput filename not specified... taking default name of Vantrel.in\n"
            "For Input Set No. 1 ... saved\n\nNo More Input Sets.\n\a\a");
  EXPECT_TRUE(exists("Vantrel.out"));
  EXPECT_TRUE(exists("Vantrel.fs"));
  // A search from the end that may only match at position 0 is a prefix test: the result is 0 only
  // if the file begins with the header.
  EXPECT_EQ(read("Vantrel.dat").rfind(kHeader, 0), 0u);
  // The input has no "[T 1", so no trace file may appear, not even an empty one.
  EXPECT_FALSE(exists("Vantrel.trc"));
}

TEST_F(Driver, OutputsFollowTheInputIntoItsDirectory) {
  // The dot in "sub.d" must not pass for the start of an extension: only ".txt" is replaced. "[T
  // 1" makes the run write the fourth output as well.
  write("sub.d/case.txt", std::string("[T 1\n") + kQuickSet);
  EXPECT_EQ(run("sub.d/case.txt"), 0);
  for (const char* name : {"sub.d/case.out", "sub.d/case.dat", "sub.d/case.fs", "sub.d/case.trc"}) {
    EXPECT_TRUE(exists(name)) << name;
    // Removing each output leaves just the input for the directory count below, and lets the last
    // check tell whether the second run derived a name again.
    fs::remove(dir_ / name);
  }
  EXPECT_EQ(read("stdout.txt"), "For Input Set No. 1 ... saved\n\nNo More Input Sets.\n\a\a");
  // Nothing else was written beside the input.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "sub.d"), fs::directory_iterator()), 1);
  // Names given by position take the place of the derived ones; a sixth is ignored.
  EXPECT_EQ(run("sub.d/case.txt x.out x.dat 'sub.d/s.fs' 'sub.d/t.trc' sixth"), 0);
  EXPECT_TRUE(exists("x.out"));
  EXPECT_TRUE(exists("x.dat"));
  EXPECT_TRUE(exists("sub.d/s.fs"));
  EXPECT_TRUE(exists("sub.d/t.trc"));
  EXPECT_FALSE(exists("sixth"));
  EXPECT_FALSE(exists("sub.d/case.out"));
}

TEST_F(Driver, RejectedSetsAreNotNumbered) {
  // The first set has B/h = 0 and is rejected. The next two must still be numbered 1 and 2, so a
  // number is used up only by an accepted set.
  write("in", std::string("10 0 0.5 1 0.5\n") + kQuickSet + "10 1 0.5 1 0.5\n");
  EXPECT_EQ(run("in"), 0);
  EXPECT_EQ(read("stdout.txt"),
            "Incorrect B/h Value. Ignoring this set\nFor Input Set No. 1 ... saved\n"
            "For Input Set No. 2 ... saved\n\nNo More Input Sets.\n\a\a");
  EXPECT_TRUE(exists("in.out"));
}

TEST_F(Driver, MissingOrUnreadableInput) {
  EXPECT_EQ(run("missing.in"), 1);
  EXPECT_EQ(read("stdout.txt"), "Unable to Open File missing.in for Input.\n");
  EXPECT_FALSE(exists("missing.out"));
  // On Linux a directory can be opened for reading and fails only at the first read, so this takes
  // another path than a missing file but must end in the same message.
  fs::create_directories(dir_ / "folder.in");
  EXPECT_EQ(run("folder.in"), 1);
  EXPECT_EQ(read("stdout.txt"), "Unable to Open File folder.in for Input.\n");
  EXPECT_FALSE(exists("folder.out"));
}

TEST_F(Driver, ByteOrderMarks) {
  // A UTF-8 mark (Notepad, PowerShell) is skipped: the setting line after it counts.
  const std::string text = std::string("[S 0.0001\n") + kQuickSet + "12 1 0.6 4.8 0.5\n";
  write("plain.in", text);
  write("marked.in", "\xEF\xBB\xBF" + text);
  // One thread, two threads and a range that starts past the first set must each skip the mark
  // before reading the leading [S setting.
  for (const char* options : {"-j 1", "-j 2", "--sets 2:"}) {
    ASSERT_EQ(run(std::string(options) + " plain.in"), 0);
    // Kept in a variable because the next run overwrites stdout.txt.
    const std::string console = read("stdout.txt");
    ASSERT_EQ(run(std::string(options) + " marked.in"), 0);
    EXPECT_EQ(read("stdout.txt"), console) << options;
    for (const char* ending : {".out", ".dat", ".fs"}) {
      EXPECT_EQ(read(std::string("marked") + ending), read(std::string("plain") + ending))
          << options << ending;
    }
  }
  EXPECT_EQ(run("--count-sets marked.in"), 0);
  EXPECT_EQ(read("stdout.txt"), "2\n");

  // UTF-16 (PowerShell 5's ">") would have every set rejected: it is refused.
  std::string little = "\xFF\xFE", big = "\xFE\xFF";
  // Each ASCII character becomes two bytes: '[' (5B) is 5B 00 in little-endian and 00 5B in
  // big-endian order. The braces build a two-character string; with parentheses the first argument
  // would be a repeat count.
  for (char c : text) {
    little += std::string{c, '\0'};
    big += std::string{'\0', c};
  }
  write("little.in", little);
  write("big.in", big);
  for (const char* args :
       {"little.in", "-j 2 big.in", "--sets 2: little.in", "--count-sets big.in"}) {
    // The file name is the last word of the arguments. For "little.in" alone rfind gives npos, and
    // npos + 1 wraps to 0, so substr returns the whole string.
    const std::string name = std::string(args).substr(std::string(args).rfind(' ') + 1);
    EXPECT_EQ(run(args), 1) << args;
    EXPECT_EQ(read("stdout.txt"), "") << args;
    EXPECT_EQ(read("stderr.txt"),
              "vantrel: " + name + " is UTF-16 text; save it as UTF-8 or ASCII text\n")
        << args;
    EXPECT_FALSE(exists("little.out") || exists("big.out") || exists("big.dat")) << args;
  }
}

TEST_F(Driver, OutputThatCannotBeCreated) {
  write("in", kQuickSet);
  // The directory "no" does not exist, so each row fails at a later output than the row before.
  // The last column is empty in each row: outputs named ahead of the failing one must not be left
  // behind.
  const struct {
    const char* args;
    const char* message;
    const char* created;  // outputs that exist afterwards
  } cases[] = {
      {"in no/r.out", "Unable to Open File no/r.out for Output.\n", ""},
      {"in r.out no/d.dat", "Unable to Open File no/d.dat for Data Output.\n", ""},
      {"in r.out d.dat no/s.fs", "Unable to Open File no/s.fs for Free Surface Data Output.\n", ""},
  };
  for (const auto& c : cases) {
    // Clears what an earlier row may have left, so that the existence checks speak of this run
    // alone.
    for (const char* name : {"r.out", "d.dat"}) fs::remove(dir_ / name);
    EXPECT_EQ(run(c.args), 1) << c.args;
    EXPECT_EQ(read("stdout.txt"), c.message) << c.args;
    EXPECT_EQ(exists("r.out"), std::string(c.created).find("r.out") != std::string::npos);
    EXPECT_EQ(exists("d.dat"), std::string(c.created).find("d.dat") != std::string::npos);
    if (exists("d.dat")) {
      EXPECT_EQ(read("d.dat"), kHeader);
    }
    if (exists("r.out")) {
      EXPECT_EQ(read("r.out"), "");
    }
  }
}

TEST_F(Driver, AnOutputThatCannotBeOpenedLeavesEveryFileAsItWasAndSaysWhy) {
  write("in", kQuickSet);
  write("r.out", "an earlier report\n");
  // A directory under the data file's name makes that open fail, although the report, which comes
  // first, could be opened. The report must therefore keep its old text until the other outputs
  // are known to open.
  fs::create_directories(dir_ / "d.dat");
  EXPECT_EQ(run("in r.out d.dat"), 1);
  EXPECT_EQ(read("stdout.txt"), "Unable to Open File d.dat for Data Output.\n");
  EXPECT_EQ(read("stderr.txt"), "vantrel: d.dat: Is a directory\n");
  EXPECT_EQ(read("r.out"), "an earlier report\n");
  // No surface name was given, so it would have been derived from "in".
  EXPECT_FALSE(exists("in.fs"));
  EXPECT_EQ(run("in no/r.out"), 1);
  EXPECT_EQ(read("stderr.txt"), "vantrel: no/r.out: No such file or directory\n");
}

TEST_F(Driver, TraceFileThatCannotBeCreated) {
  // Found before the first set, since the input shows that tracing is switched on.
  write("in", std::string(kQuickSet) + "[T 1\n10 1 0.5 1 0.5\n");
  // The fifth name is the trace file. Tracing is switched on only after the first set, yet no
  // output may exist once the run is refused.
  EXPECT_EQ(run("in r d s no/t.trc"), 1);
  EXPECT_EQ(read("stdout.txt"), "Unable to Open File no/t.trc for Trace Output.\n");
  EXPECT_EQ(read("stderr.txt"), "vantrel: no/t.trc: No such file or directory\n");
  EXPECT_FALSE(exists("r") || exists("d") || exists("s"));
}

TEST_F(Driver, OutputNamedLikeTheInputIsRefused) {
  const std::string input = std::string(kQuickSet);
  // In the first three rows the name derived for an output is the input itself. The others give
  // the clash by position, twice under a different spelling, and the last two clash between two
  // outputs rather than with the input.
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"x.out", "Unable to Open File x.out for Output.\n"},
      {"x.dat", "Unable to Open File x.dat for Data Output.\n"},
      {"x.fs", "Unable to Open File x.fs for Free Surface Data Output.\n"},
      {"x.in ./x.in", "Unable to Open File ./x.in for Output.\n"},
      {"x.in r.out sub/../r.out", "Unable to Open File sub/../r.out for Data Output.\n"},
      {"x.in r d r", "Unable to Open File r for Free Surface Data Output.\n"},
  };
  // "sub/../r.out" can only be opened as a path if "sub" exists, so without it the row could fail
  // for the wrong reason.
  fs::create_directories(dir_ / "sub");
  for (const auto& c : cases) {
    // The input is the first word; with no space find gives npos and substr takes the whole
    // string.
    std::string name = std::string(c.args).substr(0, std::string(c.args).find(' '));
    write(name, input);
    EXPECT_EQ(run(c.args), 1) << c.args;
    EXPECT_EQ(read("stdout.txt"), c.message) << c.args;
    EXPECT_EQ(read(name), input) << c.args;
    EXPECT_FALSE(exists("r.out") || exists("r")) << c.args;
    fs::remove(dir_ / name);
  }
  // The clash with the trace name matters only when a trace is to be written, hence "[T 1" in this
  // input.
  write("x.trc", std::string("[T 1\n") + kQuickSet);
  EXPECT_EQ(run("x.trc"), 1);
  EXPECT_EQ(read("stdout.txt"), "Unable to Open File x.trc for Trace Output.\n");
  EXPECT_EQ(read("x.trc"), std::string("[T 1\n") + kQuickSet);
}

TEST_F(Driver, OutputThatCannotBeWrittenEndsWithStatusOne) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  // /dev/full opens normally and fails when data is written to it. Tracing is on so that the trace
  // output has something to write, and the second set shows that the run stops after the first.
  write("in", std::string("[T 1\n") + kQuickSet + "10 1 0.5 1 0.5\n");
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"in /dev/full", "Unable to Write File /dev/full for Output.\n"},
      {"in r /dev/full", "Unable to Write File /dev/full for Data Output.\n"},
      {"in r d /dev/full", "Unable to Write File /dev/full for Free Surface Data Output.\n"},
      {"in r d s /dev/full", "Unable to Write File /dev/full for Trace Output.\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.args), 1) << c.args;
    // The message follows the dots directly: " saved" must not be printed for a set whose output
    // was lost, and set 2 must not be announced.
    EXPECT_EQ(read("stdout.txt"), std::string("For Input Set No. 1 ...") + c.message) << c.args;
  }
  // With no set the data header only reaches the disk at close.
  write("empty", "; nothing\n");
  EXPECT_EQ(run("empty r /dev/full"), 1);
  EXPECT_EQ(read("stdout.txt"),
            "\nNo More Input Sets.\n\a\aUnable to Write File /dev/full for Data Output.\n");
}

TEST_F(Driver, ExtremeAcceptedValuesEndEverySet) {
  const char* const sets[] = {
      "1e20 1 0.5 1 0.5",
      "1e20 1e8 0.5 1e19 100",
      "10 1e8 0.5 1 -100",
      "10 1 0.9999999999999999 1e-300 0.5",
      "10 1 0.5 5 0.5",
      "10 1 0.5 1e-300 100",
      "1e-300 1e-300 0.5 1e-301 0.5",
      "1e20 1e-300 0.9999999999999999 1e-300 -100",
      "1 1 0.5 0.5 0",
  };
  // The sets run once with coarse settings and once with the program's defaults, as the empty
  // string adds no setting lines.
  for (const char* settings : {"[P 40\n[N 5\n[I 20\n", ""}) {
    std::string input = settings;
    std::string expected;
    int number = 0;
    for (const char* set : sets) {
      input += std::string(set) + "\n";
      expected += "For Input Set No. " + std::to_string(++number) + " ...";
    }
    write("extreme.in", input);
    EXPECT_EQ(run("extreme.in"), 0);
    std::string out = read("stdout.txt");
    std::string numbered;
    // Collects just the "For Input Set No. N ..." pieces, since what follows the dots depends on
    // how the set ended. The 4 is the length of " ...", and the search resumes behind it.
    for (std::size_t at = 0; (at = out.find("For Input Set No. ", at)) != std::string::npos;) {
      std::size_t end = out.find(" ...", at) + 4;
      numbered += out.substr(at, end - at);
      at = end;
    }
    EXPECT_EQ(numbered, expected);
    // The closing message is 23 characters long: two newlines, 19 characters of text and two
    // bells.
    EXPECT_EQ(out.substr(out.size() - 23), "\nNo More Input Sets.\n\a\a");
    // Every set has its data line, failed or not.
    std::string data = read("extreme.dat");
    // One header line plus one line for each of the nine sets makes 10.
    EXPECT_EQ(std::count(data.begin(), data.end(), '\n'), 1 + number);
  }
}

TEST_F(Driver, SetNumbersGoPastThe16BitRange) {
  // Sets that fail at once (tg = ti) keep the run short.
  std::string input = "[W 0\n[P 4\n[A 0.5\n";
  // 32770 is three past 32767, the largest signed 16-bit value; a counter of that width would
  // typically show set 32768 as -32768.
  for (int i = 0; i < 32770; ++i) input += "1 1 0.5 0.5 0\n";
  write("many.in", input);
  // Sets that fail in the calculation still leave the exit status at 0.
  EXPECT_EQ(run("many.in"), 0);
  std::string data = read("many.dat");
  // The leading newline ties the number to the start of a line, so it cannot match inside another
  // value.
  EXPECT_NE(data.find("\n32768   1   1   0.5   0.5   0   "), std::string::npos);
  EXPECT_NE(data.find("\n32770   1   1   0.5   0.5   0   "), std::string::npos);
  EXPECT_NE(read("stdout.txt").find("For Input Set No. 32770 ..."), std::string::npos);
}

}  // namespace
