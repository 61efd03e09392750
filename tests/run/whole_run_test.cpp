// Whole runs of the built program: shared output names, the console as one stream, runs that
// write no free-surface table and runs without an accepted set.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>

#include "scratch_run.h"

namespace fs = std::filesystem;

namespace {

const char* const kHeader =
    "Set_No.   L_h  B_h   L1_h   b_h   h1_h   qc_kh   qci_kh   hf_h   qd_kh\n";
const char* const kQuickSet = "[P 20\n[A 0.01\n[N 2\n10 1 0.5 1 0.5\n";
const char* const kSaved = "For Input Set No. 1 ... saved\n\nNo More Input Sets.\n\a\a";

using WholeRun = ScratchRun;

/// Every entry below `dir` but the console files: a file's text, a link's target, a directory.
std::map<std::string, std::string> entries(const fs::path& dir) {
  std::map<std::string, std::string> found;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(entry.path(), dir).string();
    if (name == "stdout.txt" || name == "stderr.txt") continue;
    if (entry.is_symlink()) {
      found[name] = "link to " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      found[name] = "directory";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      found[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return found;
}

TEST_F(WholeRun, RefusedOutputLeavesEveryFileOfTheEarlierRunAsItWas) {
  // After an earlier run of the deck, a refused name ends the run before any set is solved,
  // with the open-failure message and its reason, and no file is created, truncated or removed.
  const std::string deck = std::string("[T 1\n") + kQuickSet;
  const struct {
    const char* setup;  // a case whose setup fails (no chattr here, or run as root) is skipped
    const char* args;
    const char* out;
    const char* err;
    const char* out_file = "stdout.txt";  // where the console goes, appended to
    const char* err_file = "stderr.txt";
  } cases[] = {
      {"rm run.trc && mkdir run.trc", "run.in", "Unable to Open File run.trc for Trace Output.\n",
       "vantrel: run.trc: Is a directory\n"},
      {"rm run.trc && mkdir run.trc", "-j 4 run.in",
       "Unable to Open File run.trc for Trace Output.\n", "vantrel: run.trc: Is a directory\n"},
      {"rm run.trc && mkdir run.trc", "--sets 1:1 run.in",
       "Unable to Open File run.trc for Trace Output.\n", "vantrel: run.trc: Is a directory\n"},
      {"chmod a-w run.trc && ! test -w run.trc", "run.in",
       "Unable to Open File run.trc for Trace Output.\n", "vantrel: run.trc: Permission denied\n"},
      {"true", "run.in run.out run.dat run.fs run.in",
       "Unable to Open File run.in for Trace Output.\n",
       "vantrel: run.in: the input or another output of this run\n"},
      {"true", "run.in run.out run.dat run.fs ./run.dat",
       "Unable to Open File ./run.dat for Trace Output.\n",
       "vantrel: ./run.dat: the input or another output of this run\n"},
      // Append-only files take no write that is not an append.
      {"chattr +a run.trc", "run.in", "Unable to Open File run.trc for Trace Output.\n",
       "vantrel: run.trc: Operation not permitted\n"},
      {"chattr +a run.fs", "run.in", "Unable to Open File run.fs for Free Surface Data Output.\n",
       "vantrel: run.fs: Operation not permitted\n"},
      // A link to a file not made yet stays as it was, and no file appears at its end.
      {"ln -s target.out link.out", "run.in link.out target.out",
       "Unable to Open File target.out for Data Output.\n",
       "vantrel: target.out: the input or another output of this run\n"},
      {"ln -s target.out link.out", "run.in link.out d.dat no/s.fs",
       "Unable to Open File no/s.fs for Free Surface Data Output.\n",
       "vantrel: no/s.fs: No such file or directory\n"},
      // "vantrel *.in" names the second deck as the report, the fifth as the trace.
      {"cp run.in b.in", "run.in b.in", "Unable to Open File b.in for Output.\n",
       "vantrel: b.in: looks like an input deck; give one input per run\n"},
      {"cp run.in e.IN", "run.in r.out d.dat s.fs e.IN",
       "Unable to Open File e.IN for Trace Output.\n",
       "vantrel: e.IN: looks like an input deck; give one input per run\n"},
      // A derived name that is the console's file.
      {"true", "run.in", "Unable to Open File run.out for Output.\n",
       "vantrel: run.out: the console is written to this file\n", "run.out"},
      {"true", "run.in", "Unable to Open File run.dat for Data Output.\n",
       "vantrel: run.dat: the console is written to this file\n", "stdout.txt", "run.dat"},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    write("run.in", deck);
    ASSERT_EQ(run("run.in"), 0);
    if (shell(std::string(c.setup) + " 2>/dev/null && rm stdout.txt stderr.txt") != 0) continue;
    std::map<std::string, std::string> expected = entries(dir_);
    const std::string redirect = std::string(">>") + c.out_file + " 2>>" + c.err_file;
    EXPECT_EQ(run(c.args, redirect), 1) << c.setup << "; " << c.args;
    for (const auto& [file, text] : {std::pair{c.out_file, c.out}, std::pair{c.err_file, c.err}}) {
      if (expected.count(file) != 0) {
        expected[file] += text;
      } else {
        EXPECT_EQ(read(file), text) << c.setup << "; " << c.args;
      }
    }
    EXPECT_EQ(entries(dir_), expected) << c.setup << "; " << c.args << " " << redirect;
    shell("chattr -a run.* 2>/dev/null");  // else the scratch directory cannot be removed
  }
}

TEST_F(WholeRun, TraceIsCheckedAtTheStartWhenTheRunWillWriteIt) {
  // Only set 2 traces. A part that writes no trace byte refuses what would end the whole run
  // before its first set, but never creates or locks the trace file.
  write("run.in", std::string(kQuickSet) + "[T 1\n10 1 0.5 1 0.6\n[T 0\n10 1 0.5 1 0.7\n");
  fs::create_directories(dir_ / "run.trc");
  const char* const refused = "Unable to Open File run.trc for Trace Output.\n";
  for (const char* args : {"run.in", "-j 3 run.in", "--sets 3:3 run.in"}) {
    EXPECT_EQ(run(args), 1) << args;
    EXPECT_EQ(read("stdout.txt"), refused) << args;
    EXPECT_FALSE(exists("run.out")) << args;
  }
  fs::remove(dir_ / "run.trc");
  EXPECT_EQ(run("--sets 3:3 run.in"), 0);
  EXPECT_EQ(read("stdout.txt"), "For Input Set No. 3 ... saved\n");
  EXPECT_FALSE(exists("run.trc"));
  // While another program (flock) holds the trace's lock, only the part that writes it stops.
  if (shell("command -v flock >/dev/null") == 0) {
    write("run.trc", "an earlier trace");
    const std::string locked = "flock run.trc " + program();
    EXPECT_EQ(shell(locked + " --sets 3:3 run.in >stdout.txt 2>stderr.txt"), 0);
    EXPECT_EQ(shell(locked + " --sets 2:2 run.in >stdout.txt 2>stderr.txt"), 1);
    EXPECT_EQ(read("stderr.txt"), "vantrel: run.trc is being written by another run\n");
    EXPECT_EQ(read("run.trc"), "an earlier trace");
    fs::remove(dir_ / "run.trc");
  }
  // An input read through a pipe cannot be read ahead: its trace is opened when the reader
  // meets the switch, as the reader of a file did before.
  fs::create_directories(dir_ / "run.trc");
  for (const char* jobs : {"-j 1", "-j 3"}) {
    EXPECT_EQ(shell("cat run.in | " + program() + " " + jobs +
                    " /dev/stdin run.out run.dat run.fs run.trc >stdout.txt 2>stderr.txt"),
              1);
    EXPECT_EQ(read("stdout.txt"), std::string("For Input Set No. 1 ... saved\n") + refused);
  }
}

TEST_F(WholeRun, ASecondRunOnTheSameFilesIsRefusedAtOnce) {
  // Six sets of half a second each: the first run is still writing when the others start.
  std::string slow = "[P 2000\n[N 2000\n";
  for (int i = 0; i < 6; ++i) slow += "10 1 0.5 1 0.5\n";
  write("slow.in", slow);
  write("q.in", kQuickSet);
  ASSERT_EQ(
      shell("{ " + program() +
            " -j 1 slow.in slow.out slow.dat /dev/null >slow.txt 2>&1; echo $? >slow.status; } &"),
      0);
  for (int wait = 0; wait < 1200 && read("slow.txt").empty(); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(read("slow.txt").rfind("For Input Set No. 1 ...", 0), 0u);
  const struct {
    const char* args;
    const char* busy;  // the file refused, or none: the run goes on
  } cases[] = {
      {"slow.in", "slow.out"},
      {"q.in q.out slow.dat", "slow.dat"},
      {"q.in q.out q.dat /dev/null", nullptr},  // devices are not locked
  };
  for (const auto& c : cases) {
    fs::remove(dir_ / "q.out");
    EXPECT_EQ(run(c.args), c.busy ? 1 : 0) << c.args;
    if (c.busy) {
      EXPECT_EQ(read("stdout.txt"), "") << c.args;
      EXPECT_EQ(read("stderr.txt"),
                std::string("vantrel: ") + c.busy + " is being written by another run\n");
      EXPECT_FALSE(exists("q.out") || exists("slow.fs")) << c.args;
    }
  }
  EXPECT_FALSE(exists("slow.status")) << "the first run ended before the others started";
  for (int wait = 0; wait < 2400 && !exists("slow.status"); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(read("slow.status"), "0\n");
  // Its six data lines are whole and its own: the same set six times.
  const std::string data = read("slow.dat");
  ASSERT_EQ(data.rfind(kHeader, 0), 0u);
  std::string lines = data.substr(std::string(kHeader).size());
  const std::string first = lines.substr(0, lines.find('\n') + 1);
  std::string expected;
  for (int i = 1; i <= 6; ++i) expected += std::to_string(i) + first.substr(1);
  EXPECT_EQ(lines, expected);
}

TEST_F(WholeRun, OutputNamesMayShareADeviceButNotARegularFile) {
  write("q.in", kQuickSet);
  fs::create_symlink("q.in", dir_ / "link.in");
  fs::create_hard_link(dir_ / "q.in", dir_ / "hard.in");
  const struct {
    const char* args;
    int status;
    const char* console;
  } cases[] = {
      {"q.in /dev/null /dev/null /dev/null", 0, kSaved},
      {"q.in ./q.in", 1, "Unable to Open File ./q.in for Output.\n"},
      {"q.in link.in", 1, "Unable to Open File link.in for Output.\n"},
      {"q.in r.out hard.in", 1, "Unable to Open File hard.in for Data Output.\n"},
      {"q.in r.out new.dat ./new.dat", 1,
       "Unable to Open File ./new.dat for Free Surface Data Output.\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.args), c.status) << c.args;
    EXPECT_EQ(read("stdout.txt"), c.console) << c.args;
    EXPECT_EQ(read("q.in"), kQuickSet) << c.args;
    // Nothing is created before every name has been checked, and /dev/null takes all three.
    for (const char* name : {"q.out", "q.dat", "q.fs", "r.out", "new.dat"}) {
      EXPECT_FALSE(exists(name)) << c.args << ": " << name;
    }
  }
  // The report into a pipe that standard output also goes to.
  EXPECT_EQ(shell("{ " + program() + " q.in /dev/stdout 2>stderr.txt; echo $? >status.txt; } " +
                  "| cat >stdout.txt"),
            0);
  EXPECT_EQ(read("status.txt"), "0\n");
  const std::string both = read("stdout.txt");
  EXPECT_EQ(both.rfind("For Input Set No. 1 ...\n\n*****\nInput set no. 1\nL/h = 10\n", 0), 0u);
  EXPECT_NE(both.find("\nFree Surface without intermediate drain...\n"), std::string::npos);
  EXPECT_NE(both.find(" saved\n\nNo More Input Sets.\n\a\a"), std::string::npos);
  EXPECT_FALSE(exists("q.out"));
}

TEST_F(WholeRun, ConsoleAndErrorsInOneFile) {
  // A rejected set, a set whose small denominators warn until one ends it, a set that reaches
  // the pass limit and a set that is saved.
  write("mixed.in",
        "[P 20\n[A 0.5\n[N 2\n10 0 0.5 1 0.5\n1e18 1e-3 0.5 1 0.5\n[I 2\n[S 1e-9\n"
        "10 1 0.5 1 0.5\n[I 100\n[S 0.01\n10 1 0.5 1 0.5\n");
  const std::string warning =
      "\t\t\nWARNING: Value of denomintor in function Integrate is very less.\n"
      "This may introduce unexpected error in the results...\n";
  std::string expected = "Incorrect B/h Value. Ignoring this set\nFor Input Set No. 1 ...";
  for (int i = 0; i < 5; ++i) expected += warning;
  expected +=
      "\t\t\nERROR: Value of denominator in function Integrate is now below 1.0e-100...\n"
      "Can't continue further.\n"
      "For Input Set No. 2 ...\t\t\nERROR: 2 Main Iterations are already done...\n"
      "Discountinuing this set...\n"
      "For Input Set No. 3 ... saved\n\nNo More Input Sets.\n\a\a";
  for (const char* jobs : {"-j 1", "-j 3", ""}) {
    EXPECT_EQ(run(std::string(jobs) + " mixed.in", ">console.txt 2>&1"), 0) << jobs;
    EXPECT_EQ(read("console.txt"), expected) << jobs;
  }
}

TEST_F(WholeRun, FreeSurfaceTablesSwitchedOffForTheWholeRun) {
  const std::string sets = std::string(kQuickSet) + "10 1 0.5 1 0.6\n";
  const char* const saved_twice =
      "For Input Set No. 1 ... saved\nFor Input Set No. 2 ... saved\n\nNo More Input Sets.\n\a\a";
  for (const char* jobs : {"-j 1", ""}) {
    write("none.in", "[F 0\n[W 0\n" + sets);
    EXPECT_EQ(run(std::string(jobs) + " none.in"), 0);
    EXPECT_EQ(read("stdout.txt"), saved_twice);
    EXPECT_TRUE(exists("none.fs"));
    EXPECT_EQ(read("none.fs"), "") << jobs;
    EXPECT_EQ(read("none.out").find("Free Surf"), std::string::npos) << jobs;

    // Without the profiles only the comparison tables are written, with no set line before them.
    write("comparison.in", "[F 0\n" + sets);
    EXPECT_EQ(run(std::string(jobs) + " comparison.in"), 0);
    EXPECT_EQ(read("stdout.txt"), saved_twice);
    const std::string fs_text = read("comparison.fs");
    const std::string table = "\nFree Surf. W/o Int. drain...\nx/L     1-y/h\n0.0   1.0\n";
    EXPECT_EQ(fs_text.rfind(table, 0), 0u) << jobs;
    EXPECT_NE(fs_text.find("\n1.0   0.0" + table), std::string::npos) << jobs;
    EXPECT_EQ(fs_text.find("Set No."), std::string::npos) << jobs;
    const std::string report = read("comparison.out");
    EXPECT_EQ(report.find("Free Surface CDE"), std::string::npos) << jobs;
    EXPECT_NE(report.find("\nInput set no. 2\n"), std::string::npos) << jobs;
    EXPECT_NE(report.find("\nCorresponding values without intermediate drain...\nqc/kh = "),
              std::string::npos)
        << jobs;
  }
}

TEST_F(WholeRun, InputWithoutAnAcceptedSet) {
  write("none.in", "; only a comment\n[P 40\n10 0 0.5 1 0.5\n");
  for (const char* jobs : {"-j 1", ""}) {
    EXPECT_EQ(run(std::string(jobs) + " none.in"), 0) << jobs;
    EXPECT_EQ(read("stdout.txt"),
              "Incorrect B/h Value. Ignoring this set\n\nNo More Input Sets.\n\a\a")
        << jobs;
    EXPECT_EQ(read("none.dat"), kHeader) << jobs;
    EXPECT_TRUE(exists("none.out") && exists("none.fs")) << jobs;
    EXPECT_EQ(read("none.out") + read("none.fs"), "") << jobs;
    EXPECT_FALSE(exists("none.trc")) << jobs;
  }
}

}  // namespace
