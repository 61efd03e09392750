// The command line: options before the file names, and malformed values.
#include "run/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

TEST(Options, FormsAndFileNames) {
  // The expected values show the defaults: jobs is 0 when no count is given, and sets 1 to 0 mean
  // the whole input, a last set of 0 standing for no upper end. "--sets 5:" therefore gives 5 and
  // 0. A repeated option takes its last value, and after the first "--" everything is a name, even
  // another "--".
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
      {{"--", "-x", "in"}, 0, 1, 0, false, {"-x", "in"}},
      {{"--", "in", "--jobs", "--"}, 0, 1, 0, false, {"in", "--jobs", "--"}},
      {{"-", "in"}, 0, 1, 0, false, {"-", "in"}},  // "-" alone is a name
      {{"in", "r", "d", "s", "t", "-x"}, 0, 1, 0, false, {"in", "r", "d", "s", "t", "-x"}},
      {{}, 0, 1, 0, false, {}},
  };
  for (const auto& c : cases) {
    // A fresh object for each row, so no value carries over from the row before.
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
  // The option column holds the spelling the user typed, "-j" or "--jobs", without an attached
  // "=value". Among the refused ranges, "5:2" runs backwards, "0:3" starts before set 1 and "3"
  // has no colon.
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
    // The space after the option makes the match end at the whole name, so "--jobs=-2" must be
    // reported as "--jobs" alone.
    EXPECT_EQ(error.rfind(std::string("vantrel: ") + c.option + " ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

TEST(Options, UnknownOptionIsRefusedNotTakenAsAName) {
  // Taken as names, "vantrel x.in -j4" would write a report called "-j4".
  const struct {
    // An unknown option is refused in the first five positions, where it would name a file the run
    // uses. A sixth argument such as "-x" is accepted, as the FormsAndFileNames cases show.
    std::vector<std::string> args;
    const char* unknown;
  } cases[] = {
      {{"x.in", "-j4"}, "-j4"},
      {{"-x", "in"}, "-x"},
      {{"--jobsx=2"}, "--jobsx=2"},
      {{"-j", "2", "in", "-jobs"}, "-jobs"},
      {{"in", "r", "d", "s", "-t"}, "-t"},
  };
  for (const auto& c : cases) {
    Options options;
    std::string error;
    EXPECT_FALSE(parse_options(c.args, options, error)) << c.unknown;
    // Unlike a malformed value, an unknown option is quoted whole: "--jobsx=2" keeps its "=2".
    EXPECT_EQ(error, std::string("vantrel: ") + c.unknown +
                         ": unknown option (see vantrel --help; -- makes it a name)");
  }
}

TEST(Options, ShortHelp) {
  Options options;
  std::string error;
  ASSERT_TRUE(parse_options({"-h"}, options, error));
  EXPECT_TRUE(options.help);
  // Help needs no input name, and "-h" itself must not end up among the names.
  EXPECT_TRUE(options.names.empty());
#ifdef _WIN32
  Options windows;
  ASSERT_TRUE(parse_options({"/?"}, windows, error));
  EXPECT_TRUE(windows.help);
#endif
}

TEST(Options, CheckAndDescribe) {
  Options check, describe;
  std::string error;
  ASSERT_TRUE(parse_options({"--check", "in"}, check, error));
  EXPECT_TRUE(check.check);
  EXPECT_EQ(check.names, std::vector<std::string>{"in"});
  ASSERT_TRUE(parse_options({"--describe"}, describe, error));
  // --describe is accepted without a file name and must not switch on --check as well.
  EXPECT_TRUE(describe.describe && !describe.check);
}

TEST(Options, TablesAndJoin) {
  Options tables, join, dashed;
  std::string error;
  ASSERT_TRUE(parse_options({"--tables", "-j", "2", "in"}, tables, error));
  EXPECT_TRUE(tables.tables && !tables.join);
  EXPECT_EQ(tables.names, std::vector<std::string>{"in"});
  // Every part is a name, past the fifth too; one that starts with "-" needs "--".
  const std::vector<std::string> parts = {"p1", "p2", "p3", "p4", "p5", "p6"};
  std::vector<std::string> args = {"--join"};
  args.insert(args.end(), parts.begin(), parts.end());
  ASSERT_TRUE(parse_options(args, join, error));
  EXPECT_TRUE(join.join);
  EXPECT_EQ(join.names, parts);
  // As the seventh name "-x" would pass in an ordinary run, but with --join each position counts
  // as a part, so it is refused until "--" comes before it.
  args.push_back("-x");
  EXPECT_FALSE(parse_options(args, join, error));
  ASSERT_TRUE(parse_options({"--join", "--", "-x"}, dashed, error));
  EXPECT_EQ(dashed.names, std::vector<std::string>{"-x"});
  Options none;
  // With no parts there is nothing to join, so the parser itself refuses the command line.
  EXPECT_FALSE(parse_options({"--join"}, none, error));
  EXPECT_EQ(error.rfind("vantrel: --join needs the parts", 0), 0u) << error;
}

TEST(Options, OptionAfterAFileNameIsRefused) {
  // Taken as names, these would write the report to a file "--jobs" and the data to "4".
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"in", "--jobs", "4"},
                                             {"in", "-j", "4"},
                                             {"in", "r", "--jobs=4"},
                                             {"in", "--sets", "1:2"},
                                             {"in", "--sets=1:"},
                                             {"in", "--count-sets"},
                                             {"in", "--check"},
                                             {"in", "--describe"},
                                             {"in", "--tables"},
                                             {"in", "--join"},
                                             {"in", "--help"},
                                             {"in", "-h"},
                                             {"in", "--version"},
                                             {"in", "--"},
                                             {"-j", "2", "in", "r", "d", "s", "t", "--jobs"}}) {
    // The last row puts "--jobs" in sixth place: a known option is refused even there, while an
    // unknown "-x" in that place is taken as a name. "--" is refused after a name too, so it has
    // to come before the first one.
    Options options;
    std::string error;
    EXPECT_FALSE(parse_options(args, options, error)) << args.back();
    EXPECT_EQ(error.rfind("vantrel: ", 0), 0u) << error;
    // The error has to stay on one line, without a newline of its own.
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
  Options options;
  std::string error;
  // The return value is already covered by the first row above; this call is for the exact
  // wording.
  parse_options({"in", "--jobs", "4"}, options, error);
  EXPECT_EQ(error,
            "vantrel: --jobs after a file name: options come before the names "
            "(-- makes it a name)");
}

}  // namespace
}  // namespace vantrel
