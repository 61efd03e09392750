// Whole runs of the built program: shared output names, the console as one stream, runs that
// write no free-surface table and runs without an accepted set.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scratch_run.h"

namespace fs = std::filesystem;

namespace {

const char* const kHeader =
    "Set_No.   L_h  B_h   L1_h   b_h   h1_h   qc_kh   qci_kh   hf_h   qd_kh\n";
const char* const kQuickSet = "[P 20\n[A 0.01\n[N 2\n10 1 0.5 1 0.5\n";
const char* const kSaved = "For Input Set No. 1 ... saved\n\nNo More Input Sets.\n\a\a";

using WholeRun = ScratchRun;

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
