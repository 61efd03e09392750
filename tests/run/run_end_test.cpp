// How the built program ends when its console cannot be written or its input cannot be read,
// and what it tells of an input that it reads only in part; through a POSIX shell.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "scratch_run.h"

namespace fs = std::filesystem;

namespace {

using RunEnd = ScratchRun;

const char* const kQuickSets = "[P 20\n[A 0.01\n[N 2\n10 1 0.5 1 0.5\n10 1 0.5 1 0.6\n";

TEST_F(RunEnd, AConsoleOrInputThatFailsEndsTheRunWithStatusOne) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  std::string many = kQuickSets;
  for (int i = 0; i < 50; ++i) many += "10 1 0.5 1 0.5\n";
  write("in", many);
  write("warns.in", "[P 20\n[A 0.5\n[N 2\n1e18 1e-3 0.5 1 0.5\n");
  const std::string full = "No space left on device\n";
  const struct {
    std::string line;  // after the program
    const char* told_in;
    std::string told;
  } cases[] = {
      {"-j 1 in >/dev/full 2>told.txt", "told.txt", "vantrel: standard output: " + full},
      {"-j 3 in >/dev/full 2>told.txt", "told.txt", "vantrel: standard output: " + full},
      {"--count-sets in >/dev/full 2>told.txt", "told.txt", "vantrel: standard output: " + full},
      {"--help >/dev/full 2>told.txt", "told.txt", "vantrel: standard output: " + full},
      {"--version >/dev/full 2>told.txt", "told.txt", "vantrel: standard output: " + full},
      {"-j 1 warns.in >told.txt 2>/dev/full", "told.txt",
       "For Input Set No. 1 ...\nvantrel: standard error: " + full},
      {"-j 3 warns.in >told.txt 2>/dev/full", "told.txt",
       "For Input Set No. 1 ...\nvantrel: standard error: " + full},
      // A reader that has gone, with SIGPIPE ignored as many services start their programs.
      {"-j 1 in 2>told.txt | true", "told.txt", "vantrel: standard output: Broken pipe\n"},
      {"-j 3 in 2>told.txt | true", "told.txt", "vantrel: standard output: Broken pipe\n"},
      // A read error is not the end of the input.
      {"-j 1 /proc/self/mem r.out d.dat s.fs >out.txt 2>told.txt", "told.txt",
       "vantrel: /proc/self/mem: Input/output error\n"},
      {"-j 3 /proc/self/mem r.out d.dat s.fs >out.txt 2>told.txt", "out.txt", ""},
      {"--count-sets /proc/self/mem >out.txt 2>told.txt", "told.txt",
       "vantrel: /proc/self/mem: Input/output error\n"},
  };
  for (const auto& c : cases) {
    const std::string line = c.line.substr(0, c.line.find(" |"));
    const std::string pipe = c.line.size() > line.size() ? c.line.substr(line.size()) : "";
    // The pipe's reader is gone before the program starts, however the system schedules them.
    const std::string wait = pipe.empty() ? "" : "sleep 0.5; ";
    EXPECT_EQ(shell("trap '' PIPE; { " + wait + program() + " " + line +
                    "; echo $? >status.txt; }" + pipe),
              0);
    EXPECT_EQ(read("status.txt"), "1\n") << c.line;
    EXPECT_EQ(read(c.told_in), c.told) << c.line;
  }
  // What was written before the pipe's reader went stays in the files, each line whole.
  const std::string data = read("in.dat");
  EXPECT_EQ(data.back(), '\n');
  EXPECT_LT(std::count(data.begin(), data.end(), '\n'), 53);
}

TEST_F(RunEnd, WarningsOfAnInputReadInPartAreToldOnce) {
  // Set 2 ends in a carriage return and a line feed; the comment after it, in carriage returns
  // alone, takes a set and a setting; the unreadable value of P ends the reading before set 4.
  write(
      "in",
      "[P 20\n[A 0.01\n[N 2\n; fine\n10 1 0.5 1 0.5\n10 1 0.5 1 0.6\r\n; cr\r10 1 0.5 1 0.7\r[N 3\n"
      "12 1 0.5 1 0.5\n[P x\n10 1 0.5 1 0.8\n");
  const std::string console =
      "For Input Set No. 1 ... saved\nFor Input Set No. 2 ... saved\nFor Input Set No. 3 ... "
      "saved\n";
  const std::string told =
      "vantrel: in:7: a comment runs on past a carriage return over 2 more items; end lines with a "
      "line feed\n"
      "vantrel: in:11: the value of setting P cannot be read; the rest of the file is not read\n";
  const std::string closing = "\nNo More Input Sets.\n\a\a";
  const char* const files[] = {"stdout.txt", "stderr.txt", "in.out", "in.dat", "in.fs"};
  ASSERT_EQ(run("-j 1 in"), 0);
  EXPECT_EQ(read("stdout.txt"), console + closing);  // as before the warnings
  EXPECT_EQ(read("stderr.txt"), told);
  std::string whole[5];
  for (int i = 0; i < 5; ++i) whole[i] = read(files[i]);
  EXPECT_EQ(run("-j 3 in", ">console.txt 2>&1"), 0);
  EXPECT_EQ(read("console.txt"), console + told + closing);
  // The part that writes the closing message tells them, whether its range holds a set or not.
  for (const char* first : {"2", "3", "4"}) {
    std::string joined[5];
    for (const std::string& range :
         {"1:" + std::to_string(std::stoi(first) - 1), std::string(first) + ":"}) {
      EXPECT_EQ(run("-j 2 --sets " + range + " in"), 0) << range;
      for (int i = 0; i < 5; ++i) joined[i] += read(files[i]);
    }
    for (int i = 0; i < 5; ++i) EXPECT_EQ(joined[i], whole[i]) << first << " " << files[i];
  }
  EXPECT_EQ(run("--count-sets in"), 0);
  EXPECT_EQ(read("stdout.txt"), "3\n");
  EXPECT_EQ(read("stderr.txt"), "");
}

}  // namespace
