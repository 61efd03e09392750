// --check: the reader's verdict as JSON Lines, from the same reader and opening rules as a run.
#include "run/check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "run/driver.h"
#include "scratch_path.h"
#include "streams/json_writer.h"

namespace vantrel {
namespace {

// What one --check run leaves behind: the status run_program returned and the text captured from
// its two console streams. The texts are the struct's own strings, so they outlive the Program
// that made them.
struct Checked {
  int status;
  std::string out, err;
};

/// Runs vantrel --check on a file holding `bytes`, in a directory of its own.
Checked check(const std::string& bytes, const std::filesystem::path& dir) {
  // Clears what an earlier run may have left when it ended before its own cleanup. EveryKindOfLine
  // counts the directory's entries afterwards and relies on deck.in being the sole one.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string input = (dir / "deck.in").string();
  // Binary mode keeps carriage returns, marks and zero bytes as the case gives them. The stream is
  // a temporary, closed at the end of this statement, so the bytes are in the file before
  // run_program opens it.
  std::ofstream(input, std::ios::binary) << bytes;
  Program program;
  // Has to come before run_program, so that text() below holds what the run wrote.
  program.streams.capture_console();
  const int status = run_program({"--check", input}, program);
  return {status, program.streams.out.text(), program.streams.err.text()};
}

TEST(Check, EveryKindOfLine) {
  const std::filesystem::path dir = scratch_path("check_kinds");
  const Checked checked = check(
      "; a comment\n[P 20\n[T 1\n[N 1\n20 10\n  0.5 2 0.5 / over two lines\n"
      "10 1 1/2 1 0.5\n10 0,5 0.5 1 0.5\n[X 5\n1e-05 0.348193267936892 0.1 1e-06 1\n[I9 7\n"
      "; a carriage return alone\r[A 0.001\n[F abc\n10 1 0.5 1 0.5\n",
      dir);
  // Rejected sets and a setting that ends the reading still give status 0 and an empty stderr: the
  // verdict on the deck is in the lines of stdout.
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.err, "");
  // Both accepted sets share this text because no setting between them takes effect: [X is
  // unknown, and [I9 7 comes after the second set. The deck's [N 1 shows here as 2, the clamped
  // value.
  const std::string settings =
      R"("settings": {"accuracy": 1e-04, "seepage_accuracy": 0.01, "max_main_iterations": 100, )"
      R"("points": 20, "surface_points": 2, "trace": 1, "free_surface_output": 1, )"
      R"("no_drain_output": 1}})";
  // The product 1e-05 times 0.1 must print as 1.0000000000000002e-06, with the digits of the
  // double and not rounded to 1e-06. The [A 0.001 swallowed by the comment gets no setting line,
  // and the set after [F abc is not counted, so the end line says 2 sets, 2 rejected and not
  // complete.
  const std::string expected[] = {
      R"({"kind": "encoding", "encoding": "plain"})",
      R"({"line": 2, "kind": "setting", "letter": "P", "name": "points", "value": 20, "clamped": false})",
      R"({"line": 3, "kind": "setting", "letter": "T", "name": "trace", "value": 1, "clamped": false})",
      R"({"line": 4, "kind": "setting", "letter": "N", "name": "surface_points", "value": 2, "clamped": true})",
      R"({"line": 5, "kind": "set", "set": 1, "L_h": 20, "B_h": 10, "L1_L": 0.5, "L1_h": 10, "b_h": 2, "h1_h": 0.5, )" +
          settings,
      R"({"line": 7, "kind": "warning", "code": "comment_after_number", "message": "'/' right after the number 1 begins a comment: the number is 1, and the rest of the line is not read"})",
      R"({"line": 7, "kind": "rejected", "name": "L1_L", "message": "Incorrect L1/L Value. Ignoring this set"})",
      R"({"line": 8, "kind": "warning", "code": "comma_after_number", "message": "a comma right after the number 0: the number is 0, and the comma begins the next item; write decimals with a point"})",
      R"({"line": 8, "kind": "rejected", "name": "B_h", "message": "Incorrect B/h Value. Ignoring this set"})",
      R"({"line": 9, "kind": "warning", "code": "unknown_setting", "message": "unknown setting letter 'X': the rest of the line is skipped, and the next item is read as an input set"})",
      R"({"line": 10, "kind": "set", "set": 2, "L_h": 1e-05, "B_h": 0.348193267936892, "L1_L": 0.1, )"
      R"("L1_h": 1.0000000000000002e-06, "b_h": 1e-06, "h1_h": 1, )" +
          settings,
      R"({"line": 11, "kind": "warning", "code": "value_in_setting_word", "message": "the setting word [I9 holds digits: a value must stand apart from the word, so the next number is taken as the value"})",
      R"({"line": 11, "kind": "setting", "letter": "I", "name": "max_main_iterations", "value": 7, "clamped": false})",
      R"({"line": 12, "kind": "warning", "code": "comment_runs_on", "message": "a comment runs on past a carriage return over 1 more item; end lines with a line feed"})",
      R"({"line": 14, "kind": "setting", "letter": "F", "name": "free_surface_output", "value": 0, "clamped": false})",
      R"({"line": 14, "kind": "warning", "code": "setting_ends_reading", "message": "the value of setting F cannot be read; the rest of the file is not read"})",
      R"({"line": 14, "kind": "end", "sets": 2, "rejected": 2, "complete": false})",
  };
  // Joined into one text so that a missing, extra or reordered line fails the comparison too.
  std::string lines;
  for (const std::string& line : expected) lines += line + "\n";
  EXPECT_EQ(checked.out, lines);
  // Nothing solved, no file written: not even the trace file that [T 1 asks for.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                          std::filesystem::directory_iterator()),
            1);
  // The expectations above do not end the test when they fail, so the directory is removed in that
  // case as well.
  std::filesystem::remove_all(dir);
}

/// The line of an error whose message is `message`; a path in it is escaped as JSON escapes it.
std::string error_line(const std::string& message) {
  // json_string supplies the quotes around the message, which is why none are written here.
  return R"({"kind": "error", "message": )" + json_string(message) + "}\n";
}

TEST(Check, EncodingsAndRefusedFiles) {
  const std::filesystem::path dir = scratch_path("check_encodings");
  const std::string deck = (dir / "deck.in").string();
  auto read_lines = [](const std::string& encoding) {
    return R"({"kind": "encoding", "encoding": ")" + encoding + "\"}\n" +
           R"({"line": 1, "kind": "set", "set": 1, "L_h": 10, "B_h": 1, "L1_L": 0.5, "L1_h": 5, )"
           R"("b_h": 1, "h1_h": 0.5, "settings": {"accuracy": 1e-04, "seepage_accuracy": 0.01, )"
           R"("max_main_iterations": 100, "points": 500, "surface_points": 20, "trace": 0, )"
           R"("free_surface_output": 1, "no_drain_output": 1}})"
           "\n"
           R"({"line": 1, "kind": "end", "sets": 1, "rejected": 0, "complete": true})"
           "\n";
  };
  // The UTF-16 bytes are given with their length, 6, since a string made from the pointer alone
  // would stop at the first zero byte. The UTF-8 mark is kept apart from the digits because
  // "\xBF10" would be read as one longer hex escape.
  const struct {
    const char* name;
    std::string bytes;
    int status;
    std::string out;
  } cases[] = {
      {"plain", "10 1 0.5 1 0.5", 0, read_lines("plain")},
      {"UTF-8 mark", "\xEF\xBB\xBF" + std::string("10 1 0.5 1 0.5"), 0, read_lines("utf-8-bom")},
      {"UTF-16", std::string("\xFF\xFE\x31\0\x30\0", 6), 1,
       error_line("vantrel: " + deck + " is UTF-16 text; save it as UTF-8 or ASCII text")},
  };
  for (const auto& c : cases) {
    const Checked checked = check(c.bytes, dir);
    EXPECT_EQ(checked.status, c.status) << c.name;
    EXPECT_EQ(checked.out, c.out) << c.name;
    EXPECT_EQ(checked.err, "") << c.name;
  }
  // A missing file: the open failure and its reason, each a line.
  const std::string missing = (dir / "missing.in").string();
  // Runs the program directly, since check() writes the deck it names and so cannot show a missing
  // file.
  Program program;
  program.streams.capture_console();
  EXPECT_EQ(run_program({"--check", missing}, program), 1);
  const std::string out = program.streams.out.text();
  const std::string open_failure = error_line("Unable to Open File " + missing + " for Input.");
  // The first line is known in full. The reason in the second may differ by system, so its
  // beginning alone is compared, and it must start exactly where the first line ends.
  EXPECT_EQ(out.substr(0, open_failure.size()), open_failure);
  EXPECT_EQ(out.rfind(R"({"kind": "error", "message": "vantrel: )", open_failure.size()),
            open_failure.size());
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vantrel
