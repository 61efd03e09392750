/*
 * Checks on plain strings how a run's file names are chosen: names given by position are used as
 * they stand, missing ones are derived from the input, and two spellings of one path count as the
 * same file.
 */
#include "run/file_names.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// The extension starts at the last dot behind the last slash, backslash or drive colon, so
// "dir.v2/case" gains ".out" and keeps its directory.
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
  for (const auto& c : cases) EXPECT_EQ(derived_name(c.input, "out"), c.derived) << c.input;
}

TEST(FileNames, ArgumentsByPositionAndDerivedRest) {
  FileNames none = choose_file_names({});
  EXPECT_EQ(none.input, "Vantrel.in");
  EXPECT_EQ(none.surface, "Vantrel.fs");
  EXPECT_EQ(none.trace, "Vantrel.trc");

  FileNames three = choose_file_names({"d/in.txt", "r", "q"});
  EXPECT_EQ(three.report, "r");
  EXPECT_EQ(three.data, "q");
  // Derived from the input, not from the report name "r".
  EXPECT_EQ(three.surface, "d/in.fs");
  EXPECT_EQ(three.trace, "d/in.trc");

  FileNames six = choose_file_names({"i", "r", "d", "s", "t", "ignored"});
  EXPECT_EQ(six.trace, "t");
}

TEST(FileNames, SameFileResolvesPaths) {
  EXPECT_TRUE(same_file("a/b/../c.txt", "a/c.txt"));
  EXPECT_TRUE(same_file("./x.out", "x.out"));
  EXPECT_FALSE(same_file("x.out", "x.dat"));
}

}  // namespace
}  // namespace vantrel
