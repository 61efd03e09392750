/*
 * Checks how output names follow from the input name and when two names mean one file. The name
 * tests only compare strings. The same-file test builds real links, a FIFO and files in a scratch
 * directory, because its answers depend on what the file system holds; it removes the directory at
 * the end.
 */
#include "files/file_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "scratch_path.h"

namespace vantrel {
namespace {

TEST(FileNames, DerivedNameReplacesTheExtension) {
  const struct {
    const char* input;
    const char* derived;
  } cases[] = {
      {"Vantrel.in", "Vantrel.out"},
      {"sub/dir/case.txt", "sub/dir/case.out"},
      {"case", "case.out"},
      {"case.", "case.out"},
      {"a.b.c", "a.b.out"},
      {"dir.v2/case", "dir.v2/case.out"},
      {"dir.v2\\case", "dir.v2\\case.out"},
      {"C:case.in", "C:case.out"},
      {"C:.in", "C:.out"},
      {"C:", "C:.out"},
      {"/abs/x.y/.hidden", "/abs/x.y/.out"},
      {"", ".out"},
  };
  // Just the last dot after the last separator or drive colon starts an extension: a.b.c gives
  // a.b.out, while the dot in dir.v2/case stays.
  for (const auto& c : cases) EXPECT_EQ(derived_name(c.input, "out"), c.derived) << c.input;
}

TEST(FileNames, ArgumentsByPositionAndDerivedRest) {
  FileNames none = choose_file_names({});
  EXPECT_EQ(none.input, "Vantrel.in");
  EXPECT_EQ(none.surface, "Vantrel.fs");
  EXPECT_EQ(none.trace, "Vantrel.trc");

  // Positions run input, report, data, surface, trace; names not given derive from the input,
  // directory included.
  FileNames three = choose_file_names({"d/in.txt", "r", "q"});
  EXPECT_EQ(three.report, "r");
  EXPECT_EQ(three.data, "q");
  EXPECT_EQ(three.surface, "d/in.fs");
  EXPECT_EQ(three.trace, "d/in.trc");

  FileNames six = choose_file_names({"i", "r", "d", "s", "t", "ignored"});
  EXPECT_EQ(six.trace, "t");
}

#ifndef _WIN32  // the Windows rules have a table of their own
TEST(FileNames, SameFileMeansTheSameRegularFile) {
  namespace fs = std::filesystem;
  const fs::path dir = scratch_path("vantrel_same_file");
  // Leftovers of an earlier run must go first, since creating a link under an existing name
  // throws.
  fs::remove_all(dir);
  fs::create_directories(dir / "sub");
  std::ofstream(dir / "q.in") << "10 1 0.5 1 0.5\n";
  // Same bytes as q.in, so comparing contents would give the wrong answer for this pair.
  std::ofstream(dir / "other.in") << "10 1 0.5 1 0.5\n";
  fs::create_symlink("q.in", dir / "link.in");
  fs::create_hard_link(dir / "q.in", dir / "hard.in");
  // The target does not exist, yet the link must count as new.out, the file that writing through
  // it would create.
  fs::create_symlink("new.out", dir / "dangling.out");
  const bool fifo = mkfifo((dir / "fifo").c_str(), 0600) == 0;
  const struct {
    std::string a, b;
    bool same;
  } cases[] = {
      {"/dev/null", "/dev/null", false},
      {"q.in", "q.in", true},
      {"q.in", "./q.in", true},
      {"q.in", "sub/../q.in", true},
      {"q.in", "link.in", true},
      {"q.in", "hard.in", true},
      {"q.in", "other.in", false},
      {"q.in", "new.out", false},
      {"new.out", "./sub/../new.out", true},
      {"new.out", "dangling.out", true},
      {"new.out", "sub/new.out", false},
      {"fifo", "fifo", !fifo},  // without a FIFO both name one new path
  };
  for (const auto& c : cases) {
    auto place = [&](const std::string& name) {
      return name[0] == '/' ? name : (dir / name).string();
    };
    EXPECT_EQ(same_file(place(c.a), place(c.b)), c.same) << c.a << " and " << c.b;
  }
  EXPECT_TRUE(same_file("a/b/../c.txt", "a/c.txt"));  // relative to the working directory
  fs::remove_all(dir);
}
#endif

}  // namespace
}  // namespace vantrel
