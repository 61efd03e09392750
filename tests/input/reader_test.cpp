/*
 * Feeds decks of text to the input reader and compares what comes back with short transcripts.
 * Most tests go through `read_opened`, which calls `next_input_set` until the input ends or the
 * trace file fails, and writes each result into one string. Settings, console text and the trace
 * state stay in the Program, where the tests look at them afterwards. A Program therefore serves
 * one deck only, and tables build a new one for each row. Decks come either as plain text or
 * through a PieceSource, which sets the size of each read and can make one of them fail.
 */
#include "input/reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "files/output_files.h"
#include "piece_source.h"
#include "pipeline/program.h"
#include "scratch_path.h"
#include "streams/number_format.h"

namespace vantrel {
namespace {

/// Opens the trace file as the run does.
class FileTrace : public TraceSwitch {
 public:
  // The Program is held by reference and must outlive this object.
  explicit FileTrace(Program& program) : program_(program) {}
  bool trace_opened() const override { return program_.control.trace_opened; }
  bool open_trace_file() override {
    Streams& streams = program_.streams;
    // The outcome goes into the Program's control data, so `trace_opened` answers from it on later
    // calls and the tests can still check it when this object is gone.
    program_.control.trace_opened = vantrel::open_trace_file(
        program_.control.names, streams.trace_file, streams.out, streams.err);
    return program_.control.trace_opened;
  }

 private:
  Program& program_;
};

std::string read_opened(Program& program);

/// Feeds `text` to the reader until it stops; returns one entry per result ("set" with the five
/// values, "end" or "trace failed").
std::string read_all(const std::string& text, Program& program) {
  program.streams.input_file.open_text(text);
  return read_opened(program);
}

/// read_all of the input already opened.
std::string read_opened(Program& program) {
  // Capturing must come before the first read, so that rejection messages land in memory for the
  // tests to compare.
  program.streams.capture_console();
  // A test that chose its own trace name keeps it; the others get a scratch file, so a deck with a
  // T setting does not write into the working directory.
  if (program.control.names.trace.empty()) {
    program.control.names.trace = scratch_path("reader_test.trc").string();
  }
  std::string transcript;
  FileTrace trace(program);
  NoReaderEvents events;
  // The bound stops a reader that keeps returning sets: the transcript then lacks its closing
  // "end" and the comparison fails, where an open loop would hang.
  for (int guard = 0; guard < 1000; ++guard) {
    // The ratios start afresh for each set, while the settings live in the Program and carry over
    // from one call to the next.
    SetInputs r;
    ReadResult result = next_input_set(program.settings, r, program.streams.input_file,
                                       program.streams.out, trace, events);
    if (result == ReadResult::set_ready) {
      transcript += "set";
      // Six significant digits keep the transcripts short; exponents are written with three
      // digits, as in 1e+020.
      for (double v : {r.L_h, r.B_h, r.L1_L, r.b_h, r.h1_h}) transcript += " " + format_real(v, 6);
      transcript += "; ";
    } else {
      transcript += result == ReadResult::input_ended ? "end" : "trace failed";
      break;
    }
  }
  return transcript;
}

// One deck with the transcript and the exact console text it must give.
struct ReaderCase {
  const char* name;
  std::string input;
  const char* transcript;
  const char* console;
};

std::string incorrect(const char* label) {
  return std::string("Incorrect ") + label + " Value. Ignoring this set\n";
}

// A rejected value discards the rest of its line and nothing beyond it. In "0 1 0.5 1 0.5 7 7 7 7
// 7" the leading 0 fails, the other nine numbers go unread, and the next line starts a new set. In
// "10 1 .5 1 0.5x 7" the set is complete before the x, which then fails as the L/h of a second set
// and takes the 7 with it.
TEST(Reader, SetsCommentsAndRejections) {
  const std::string set = "10 1 0.5 1 0.5\n";
  // The top of b/h depends on the ratios before it: with L/h 10 and L1/L 0.5 it is 5, so 5 passes
  // and 5.0000001 does not. A comment takes at most 265 characters, its opening mark included.
  // After the mark and 264 letters the numbers on the same line are read as a set; with one letter
  // more, that letter is read as L/h and the line is rejected.
  const ReaderCase cases[] = {
      {"empty", "", "end", ""},
      {"only comments", "  \n; a\n/ b\n\\ c\n\t\v\f\r\n", "end", ""},
      {"no final line feed", "20 10 0.5 2 0.5", "set 20 10 0.5 2 0.5; end", ""},
      {"set over two lines with comment", "20 10\n  0.6 2 0.5  / note\n",
       "set 20 10 0.6 2 0.5; end", ""},
      {"L1/L of 1 rejected", "10 1 1 1 0.5 ; x\n" + set, "set 10 1 0.5 1 0.5; end",
       "Incorrect L1/L Value. Ignoring this set\n"},
      {"zero L/h discards its line", "0 1 0.5 1 0.5 7 7 7 7 7\n" + set, "set 10 1 0.5 1 0.5; end",
       "Incorrect L/h Value. Ignoring this set\n"},
      {"later lines of a rejected set are read again", "10 0\n" + set, "set 10 1 0.5 1 0.5; end",
       "Incorrect B/h Value. Ignoring this set\n"},
      {"set cut short", "10 1 0.5 1", "end", "Incorrect h1/h Value. Ignoring this set\n"},
      {"upper bounds accepted", "1e20 1e8 0.5 5e19 0.5\n10 1 0.5 5 -100\n10 1 0.5 5 100\n",
       "set 1e+020 1e+008 0.5 5e+019 0.5; set 10 1 0.5 5 -100; set 10 1 0.5 5 100; end", ""},
      {"bounds just past",
       "1.0000001e20 1 0.5 1 0\n10 100000001 0.5 1 0\n10 1 0.5 5.0000001 0\n"
       "10 1 0.5 1 100.00001\n10 1 0.5 1 -100.00001\n",
       "end",
       "Incorrect L/h Value. Ignoring this set\nIncorrect B/h Value. Ignoring this set\n"
       "Incorrect b/h Value. Ignoring this set\nIncorrect h1/h Value. Ignoring this set\n"
       "Incorrect h1/h Value. Ignoring this set\n"},
      {"overflowing real is an infinity", "1e400 1 0.5 1 0.5\n", "end",
       "Incorrect L/h Value. Ignoring this set\n"},
      {"exponent without digits", "10 1 0.5e 1 0.5\n10 1 0.5 1 2e-\n", "end",
       "Incorrect L1/L Value. Ignoring this set\nIncorrect h1/h Value. Ignoring this set\n"},
      {"lone sign and lone point", "- 1 0.5 1 0.5\n10 . 0.5 1 0.5\n", "end",
       "Incorrect L/h Value. Ignoring this set\nIncorrect B/h Value. Ignoring this set\n"},
      {"number ends where it cannot go on", "10 1 .5 1 0.5x 7\n", "set 10 1 0.5 1 0.5; end",
       "Incorrect L/h Value. Ignoring this set\n"},
      {"signs and exponents", "+1E1 1.e0 5e-1 +1 -.5\n", "set 10 1 0.5 1 -0.5; end", ""},
      {"unrecognised letter then a set", "[X 5\n" + set, "set 10 1 0.5 1 0.5; end", ""},
      {"blank after the bracket", "[ P 5\n" + set, "set 10 1 0.5 1 0.5; end", ""},
      {"unrecognised letter at end of file", "[X", "end",
       "Incorrect L/h Value. Ignoring this set\n"},
      {"lone bracket at end of file", "[", "end", "Incorrect L/h Value. Ignoring this set\n"},
      {"setting line after an unrecognised one is a bad set", "[X\n[P 100\n" + set,
       "set 10 1 0.5 1 0.5; end", "Incorrect L/h Value. Ignoring this set\n"},
      {"failed setting value ends the reading", "[F abc\n" + set, "end", ""},
      {"comment of 265 characters", "/" + std::string(264, 'x') + "10 1 0.5 1 0.5\n",
       "set 10 1 0.5 1 0.5; end", ""},
      {"comment longer than 265 characters", "/" + std::string(265, 'x') + "10 1 0.5 1 0.5\n" + set,
       "set 10 1 0.5 1 0.5; end", "Incorrect L/h Value. Ignoring this set\n"},
  };
  for (const ReaderCase& c : cases) {
    Program program;
    EXPECT_EQ(read_all(c.input, program), c.transcript) << c.name;
    EXPECT_EQ(program.streams.out.text(), c.console) << c.name;
    // No row may change the point count from 500, not even the one with "[P 100": after "[X" that
    // line is read as a set and rejected.
    EXPECT_EQ(program.settings.points, 500) << c.name;
  }
}

TEST(Reader, ValueGluedToTheWordTakesTheNextNumber) {
  Program program;
  // The digits belong to the word P600, so the value is the next number, the 20 that was meant as
  // L/h. The set then starts at 10 and reads 0.5 as B/h and 2 as L1/L, which is out of range.
  EXPECT_EQ(read_all("[P600\n20 10 0.5 2 0.5\n", program), "end");
  EXPECT_EQ(program.settings.points, 20);
  EXPECT_EQ(program.streams.out.text(), incorrect("L1/L"));  // 10 0.5 2 ...
}

// Exactly one of the two member pointers is set in each row and tells which field to compare; the
// other is null.
struct SettingCase {
  std::string input;
  double Settings::*real;
  int Settings::*integer;
  double expected;
};

// The value is read first and clamped afterwards, so a failed read also leaves a value within
// bounds. "[P 40000" stores 32767 and ends at 30000; "[P 0x" stores 0 and ends at 4. Integers
// follow the C prefixes: 010 is 8, 0x1F4 is 500, and -0X3e8 is -1000, clamped to 4. Only the first
// letter of the word counts, in either case. F and W have no clamp here, so -7 stays.
TEST(Reader, SettingLinesClampAndParse) {
  const SettingCase cases[] = {
      {"[A 1", &Settings::accuracy, nullptr, 0.5},
      {"[A 0", &Settings::accuracy, nullptr, 1e-14},
      {"[a 0.001", &Settings::accuracy, nullptr, 0.001},
      {"[S -1", &Settings::seepage_accuracy, nullptr, 1e-14},
      {"[Seepage] 1e400", &Settings::seepage_accuracy, nullptr, 0.5},
      {"[I 1", nullptr, &Settings::max_main_iterations, 2},
      {"[I 10001", nullptr, &Settings::max_main_iterations, 10000},
      {"[N 1", nullptr, &Settings::surface_points, 2},
      {"[N 20001", nullptr, &Settings::surface_points, 20000},
      {"[P 3", nullptr, &Settings::points, 4},
      {"[P 30001", nullptr, &Settings::points, 30000},
      {"[P 501", nullptr, &Settings::points, 501},
      {"[P 010", nullptr, &Settings::points, 8},
      {"[p 0x1F4", nullptr, &Settings::points, 500},
      {"[Points] -0X3e8", nullptr, &Settings::points, 4},
      {"[P 0x", nullptr, &Settings::points, 4},         // failed read stores 0
      {"[P 40000", nullptr, &Settings::points, 30000},  // failed read stores 32767
      {"[P -32768", nullptr, &Settings::points, 4},     // failed read stores -32767
      {"[F 0", nullptr, &Settings::free_surface_output, 0},
      {"[W\n\n  -7", nullptr, &Settings::no_drain_output, -7},
      // Digits and written exponent make one exponent: 10^(1100000 - 99999999) and its mirror.
      {"[A 1" + std::string(1100000, '0') + "e-99999999", &Settings::accuracy, nullptr, 1e-14},
      {"[A 0." + std::string(1100000, '0') + "1e+99999999", &Settings::accuracy, nullptr, 0.5},
  };
  for (const SettingCase& c : cases) {
    Program program;
    // The transcript is not compared, because several rows end in a failed read and only the
    // stored setting matters.
    read_all(c.input, program);
    // An int converts to double without loss, so one exact comparison serves both kinds.
    double got = c.real ? program.settings.*c.real : program.settings.*c.integer;
    EXPECT_EQ(got, c.expected) << c.input.substr(0, 40);
  }
}

// Digits and exponent must be combined before rounding or overflow is decided. A 1 with 1100000
// zeros and e-1100000 is exactly 1, although its digits alone are far beyond the range of a
// double. Likewise 400 nines with e-400 lie so close below 1 that 1 is the nearest double.
TEST(Reader, RealsRoundToTheNearestDouble) {
  // 2^53 + 1 lies exactly between two doubles; a nonzero digit far beyond decides the tie.
  const std::string tie = "9007199254740993";
  const struct {
    std::string text;
    double value;
  } cases[] = {
      {tie, 9007199254740992.0},
      {tie + "." + std::string(2000, '0') + "1", 9007199254740994.0},
      {"0." + std::string(3000, '0') + "1e3001", 1.0},
      {"1" + std::string(1100000, '0') + "e-1100000", 1.0},
      {"0." + std::string(1100000, '0') + "1e1100001", 1.0},
      {"-0." + std::string(1100000, '0') + "1e+99999999", -HUGE_VAL},
      {"1" + std::string(1100000, '0') + "e-99999999999999999999999", 0.0},
      {"1e" + std::string(30, '9'), HUGE_VAL},
      {std::string(400, '9') + "e-400", 1.0},
      {"1e-400", 0.0},
      {"-4.9406564584124654e-324", -4.9406564584124654e-324},
      {"1" + std::string(400, '0'), HUGE_VAL},
  };
  for (const auto& c : cases) {
    InputFile in;
    in.open_text(c.text + " ");
    // No row expects -1, so a call that leaves the value unwritten shows up.
    double value = -1;
    // Overflow to infinity and underflow to zero still count as successful reads.
    EXPECT_TRUE(read_real(in, value)) << c.text.substr(0, 40);
    EXPECT_EQ(value, c.value) << c.text.substr(0, 40);
    // The number must be consumed to its last character and the blank after it left in the input.
    EXPECT_EQ(in.peek(), ' ');
  }
}

TEST(Reader, OctalStopsAtEightAndTheRestIsASet) {
  Program program;
  // A leading 0 makes the number octal, and 8 is no octal digit: the setting reads 0, clamped to
  // 4, and the 8 becomes the L/h of a set on the same line.
  EXPECT_EQ(read_all("[P 08 1 0.5 1 0.5\n", program), "set 8 1 0.5 1 0.5; end");
  EXPECT_EQ(program.settings.points, 4);
}

TEST(Reader, FailedSettingValueStopsAllLaterItems) {
  Program program;
  // In "2x" the number ends at the x and the read succeeds. "zz" gives no number at all: P stores
  // 0, clamped to 4, and the input is marked as failed, so the valid set after it is not returned.
  EXPECT_EQ(read_all("10 1 0.5 1 0.5\n[I 2x\n[P zz\n10 1 0.5 1 0.5\n", program),
            "set 10 1 0.5 1 0.5; end");
  EXPECT_EQ(program.settings.max_main_iterations, 2);
  EXPECT_EQ(program.settings.points, 4);
  EXPECT_TRUE(program.streams.input_file.failed());
}

TEST(Reader, AReadErrorEndsTheInputAfterTheLastSetReadWhole) {
  // One byte a read, so that the failing read falls anywhere; a set whose last number meets it
  // might go on in what was not read.
  const std::string deck = "10 1 0.5 0 0.5\n10 1 0.5 1 0.5\n20 1 0.5 1 0.5\n";
  // `fail_at` counts reads from 1, and 0 means no failure. With one byte a read, failing at read
  // 30 delivers 29 bytes: the second set's last 0.5 is there but not the line feed, so the number
  // might continue and the set is dropped. Failing at read 31 delivers the line feed too, and the
  // set counts. With 32 bytes a read, the first chunk holds both lines and the "20" of the third.
  const struct {
    const char* name;
    std::size_t piece;
    int fail_at;
    const char* transcript;
  } cases[] = {
      {"at the first read", 1, 1, "end"},
      {"inside the set", 1, 4, "end"},
      {"right after the last number", 1, 30, "end"},
      {"at the line feed's end", 1, 31, "set 10 1 0.5 1 0.5; end"},
      {"in the first number", 1, 32, "set 10 1 0.5 1 0.5; end"},
      {"in the last number", 1, 44, "set 10 1 0.5 1 0.5; end"},
      {"at the second chunk", 32, 2, "set 10 1 0.5 1 0.5; end"},
      {"never", 1, 0, "set 10 1 0.5 1 0.5; set 20 1 0.5 1 0.5; end"},
  };
  for (const auto& c : cases) {
    Program program;
    InputFile& in = program.streams.input_file;
    in.open(std::make_unique<PieceSource>(deck, c.piece, c.fail_at), "run.in");
    EXPECT_EQ(read_opened(program), c.transcript) << c.name;
    // The set cut off is not a bad set; the one rejected before the failure is.
    EXPECT_EQ(program.streams.out.text(), c.fail_at == 1 || c.fail_at == 4 ? "" : incorrect("b/h"))
        << c.name;
    // The error number stays with the input after reading has stopped, so the caller can still
    // tell a failed read from a plain end.
    EXPECT_EQ(in.read_error(), c.fail_at != 0 ? EIO : 0) << c.name;
    TextStream err;
    err.capture();
    // The result is false just for a read error, which is also told on the error stream under the
    // name given to `open`.
    EXPECT_EQ(tell_input_end(in, err, true), c.fail_at == 0) << c.name;
    EXPECT_EQ(err.text(), c.fail_at != 0 ? "vantrel: run.in: Input/output error\n" : "") << c.name;
  }
}

TEST(Reader, AnUnreadableSettingOrACommentThatRunsOnIsTold) {
  const std::string set = "10 1 0.5 1 0.5";
  const std::string stops =
      ": the value of setting P cannot be read; the rest of the file is not read\n";
  const struct {
    const char* name;
    std::string input;
    const char* transcript;
    std::string told;
  } cases[] = {
      {"value beyond the limit", "; a\n" + set + "\n[P 40000\n" + set + "\n",
       "set 10 1 0.5 1 0.5; end", "vantrel: run.in:3" + stops},
      {"letters for the value", "[p x\n" + set, "end", "vantrel: run.in:1" + stops},
      {"no value at the end", "\n\n[Points]", "end", "vantrel: run.in:3" + stops},
      {"the value on a later line", "[Trace]\n\n  99999\n", "end",
       "vantrel: run.in:1: the value of setting T cannot be read; the rest of the file is not "
       "read\n"},
      {"line ends of every kind", "\n\r\n\r" + set + "\r\n[A x", "set 10 1 0.5 1 0.5; end",
       "vantrel: run.in:5: the value of setting A cannot be read; the rest of the file is not "
       "read\n"},
      {"a value that stops at a comment is read", "[I 2;x\n" + set, "set 10 1 0.5 1 0.5; end", ""},
      // Carriage returns alone end the lines: the comment takes the sets and the setting after it.
      {"comment over carriage returns", "[A 0.5\r[I 3\r; cases\r" + set + "\r20 1\r 0.5 1 0.5\r",
       "end",
       "vantrel: run.in:3: a comment runs on past a carriage return over 2 more items; end lines "
       "with a line feed\n"},
      {"over one item to a line feed", "; a\r[P 30\n" + set, "set 10 1 0.5 1 0.5; end",
       "vantrel: run.in:1: a comment runs on past a carriage return over 1 more item; end lines "
       "with a line feed\n"},
      {"over comments only", "; a\r; b\r  \n" + set, "set 10 1 0.5 1 0.5; end", ""},
      {"carriage return and line feed", "; a\r\n" + set + "\r\n; b\r\n", "set 10 1 0.5 1 0.5; end",
       ""},
      {"a set that ends in a carriage return", "; a\n" + set + "\r", "set 10 1 0.5 1 0.5; end", ""},
      {"comment that ends in a carriage return", set + " ; a\r", "set 10 1 0.5 1 0.5; end", ""},
  };
  for (const auto& c : cases) {
    // Whole, and one byte a read: a carriage return and its line feed in two chunks are one end.
    for (std::size_t piece : {std::size_t(1) << 16, std::size_t(1)}) {
      // Reading uses up the input and changes the settings, so each chunk size needs its own
      // Program.
      Program program;
      InputFile& in = program.streams.input_file;
      in.open(std::make_unique<PieceSource>(c.input, piece), "run.in");
      EXPECT_EQ(read_opened(program), c.transcript) << c.name;
      EXPECT_EQ(program.streams.out.text(), "") << c.name;
      TextStream err;
      err.capture();
      // An unreadable setting or a swallowed item is told but still returns true, unlike a read
      // error.
      EXPECT_TRUE(tell_input_end(in, err, true)) << c.name;
      EXPECT_EQ(err.text(), c.told) << c.name << " " << piece;
      // Capturing again starts from empty text; with false as the last argument the same input
      // must then add nothing.
      err.capture();
      tell_input_end(in, err, false);
      EXPECT_EQ(err.text(), "") << c.name;
    }
  }
}

// Returns an empty string for a file that cannot be opened, which the trace test relies on where
// no trace file may exist.
std::string file_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The file is opened by the first nonzero T and stays open when a later T is 0, so the last value
// alone does not tell whether it exists. 99999 is beyond the integer limit: the read stores 32767,
// which is nonzero and opens the file, but the failure also ends the reading before the set that
// follows.
TEST(Reader, TraceFileOpensOnceAtTheFirstNonzeroValue) {
  const std::string header =
      "\ni   tc   tf  tg  ti  qc_kh   qci_kh  hf_h  qd_kh  I3   I4   I9  I10\n";
  struct {
    const char* input;
    bool opened;
    int trace;
  } cases[] = {
      {"[T 0\n", false, 0},
      {"[T 1\n[T 1\n", true, 1},
      {"[T 0\n[T 1\n", true, 1},
      {"[T 1\n[T 0\n", true, 0},
      {"[Trace] 99999\n10 1 0.5 1 0.5\n", true, 32767},
  };
  for (const auto& c : cases) {
    Program program;
    program.control.names.trace = scratch_path("reader_trace_once.trc").string();
    // All rows share one path, so a header left by the row before would otherwise be taken for
    // this row's output.
    std::remove(program.control.names.trace.c_str());
    EXPECT_EQ(read_all(c.input, program), "end") << c.input;
    EXPECT_EQ(program.control.trace_opened, c.opened) << c.input;
    EXPECT_EQ(program.settings.trace, c.trace) << c.input;
    // Closing flushes the buffered header to disk before the file is read back.
    program.streams.trace_file.close();
    EXPECT_EQ(file_text(program.control.names.trace), c.opened ? header : "") << c.input;
  }
}

TEST(Reader, TraceFileThatCannotBeCreatedStopsTheRun) {
  Program program;
  // The directories in this path are not created, so opening the file for writing fails.
  program.control.names.trace = ::testing::TempDir() + "no/such/dir/x.trc";
  // The valid set after the setting is not returned: the failure ends the transcript at once, and
  // its message goes to the console output stream.
  EXPECT_EQ(read_all("[T 1\n10 1 0.5 1 0.5\n", program), "trace failed");
  EXPECT_EQ(program.streams.out.text(),
            "Unable to Open File " + program.control.names.trace + " for Trace Output.\n");
}

}  // namespace
}  // namespace vantrel
