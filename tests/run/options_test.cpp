// The command line: options before the file names, malformed values, and what each option does
// to a run of the built program.
#include "run/options.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace vantrel {
namespace {

TEST(Options, FormsAndFileNames) {
  const struct {
    std::vector<std::string> args;
    int jobs;
    long long first, last;
    bool count;
    std::vector<std::string> names;
  } cases[] = {
      {{"in"}, 0, 1, 0, false, {"in"}},
      {{"-j", "4", "in", "r"}, 4, 1, 0, false, {"in", "r"}},
      {{"--jobs", "2", "--jobs=3", "in"}, 3, 1, 0, false, {"in"}},
      {{"--sets", "5:9", "in"}, 0, 5, 9, false, {"in"}},
      {{"--sets=5:", "in"}, 0, 5, 0, false, {"in"}},
      {{"--sets", "3:3", "--count-sets", "in"}, 0, 3, 3, true, {"in"}},
      {{"--", "-j", "4"}, 0, 1, 0, false, {"-j", "4"}},
      {{"-x", "in"}, 0, 1, 0, false, {"-x", "in"}},            // not an option: a file name
      {{"in", "-j", "4"}, 0, 1, 0, false, {"in", "-j", "4"}},  // options come first
      {{"--jobsx=2"}, 0, 1, 0, false, {"--jobsx=2"}},
      {{}, 0, 1, 0, false, {}},
  };
  for (const auto& c : cases) {
    Options options;
    std::string error;
    ASSERT_TRUE(parse_options(c.args, options, error)) << error;
    EXPECT_EQ(options.jobs, c.jobs);
    EXPECT_EQ(options.first_set, c.first);
    EXPECT_EQ(options.last_set, c.last);
    EXPECT_EQ(options.count_sets, c.count);
    EXPECT_EQ(options.names, c.names);
  }
}

TEST(Options, MalformedValuesNameTheOption) {
  const struct {
    std::vector<std::string> args;
    const char* option;
  } cases[] = {
      {{"--jobs", "0"}, "--jobs"},
      {{"-j", "x"}, "-j"},
      {{"-j"}, "-j"},
      {{"--jobs=-2"}, "--jobs"},
      {{"--jobs", "4097"}, "--jobs"},
      {{"--sets", "5:2"}, "--sets"},
      {{"--sets", "x"}, "--sets"},
      {{"--sets=0:3"}, "--sets"},
      {{"--sets", ":3"}, "--sets"},
      {{"--sets", "3"}, "--sets"},
      {{"--sets", "1:2x"}, "--sets"},
      {{"--sets"}, "--sets"},
  };
  for (const auto& c : cases) {
    Options options;
    std::string error;
    EXPECT_FALSE(parse_options(c.args, options, error)) << c.args[0];
    EXPECT_EQ(error.rfind(std::string("vantrel: ") + c.option + " ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(::testing::TempDir()) / (std::string("vantrel_cli_") + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::string read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  /// Runs the built program in the scratch directory; `redirect` sends its console.
  int run(const std::string& args, const std::string& redirect = ">stdout.txt 2>stderr.txt") {
    std::string command =
        "cd '" + dir_.string() + "' && '" VANTREL_BINARY "' " + args + " " + redirect;
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  fs::path dir_;
};

TEST_F(CommandLine, MalformedOptionCreatesNothing) {
  write("in", "[P 20\n10 1 0.5 1 0.5\n");
  for (const char* args : {"--jobs 0 in", "--sets 5:2 in", "--sets x in", "-j in"}) {
    EXPECT_EQ(run(args), 2) << args;
    EXPECT_EQ(read("stdout.txt"), "") << args;
    std::string err = read("stderr.txt");
    EXPECT_EQ(err.rfind("vantrel: -", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(fs::exists(dir_ / "in.out") || fs::exists(dir_ / "in.dat")) << args;
  }
}

TEST_F(CommandLine, HelpVersionAndCount) {
  EXPECT_EQ(run("--help"), 0);
  EXPECT_NE(read("stdout.txt").find("--jobs N"), std::string::npos);
  EXPECT_EQ(run("--version"), 0);
  EXPECT_EQ(read("stdout.txt").rfind("vantrel ", 0), 0u);

  write("in", "[T 1\n10 1 0.5 1 0.5\n10 0 0.5 1 0.5\n[P 20\n10 1 0.5 1 0.5\n1 2\n");
  EXPECT_EQ(run("--count-sets in"), 0);
  EXPECT_EQ(read("stdout.txt"), "2\n");
  EXPECT_EQ(read("stderr.txt"), "");
  for (const char* made : {"in.out", "in.dat", "in.fs", "in.trc"}) {
    EXPECT_FALSE(fs::exists(dir_ / made)) << made;
  }
  EXPECT_EQ(run("--count-sets missing"), 1);
  EXPECT_EQ(read("stdout.txt"), "Unable to Open File missing for Input.\n");
}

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
  ASSERT_EQ(run("-j 1 in", ">one.txt 2>&1"), 0);
  const std::string one = read("one.txt");
  EXPECT_NE(one.find("ERROR: Value of denominator"), std::string::npos);
  for (const char* jobs : {"2", "8"}) {
    ASSERT_EQ(run(std::string("-j ") + jobs + " in", ">many.txt 2>&1"), 0);
    EXPECT_EQ(read("many.txt"), one) << jobs;
  }
}

}  // namespace
}  // namespace vantrel
