#include "input/reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "files/output_files.h"
#include "pipeline/program.h"
#include "scratch_path.h"
#include "streams/number_format.h"

namespace vantrel {
namespace {

/// Opens the trace file as the run does.
class FileTrace : public TraceSwitch {
 public:
  explicit FileTrace(Program& program) : program_(program) {}
  bool trace_opened() const override { return program_.control.trace_opened; }
  bool open_trace_file() override {
    Streams& streams = program_.streams;
    program_.control.trace_opened = vantrel::open_trace_file(
        program_.control.names, streams.trace_file, streams.out, streams.err);
    return program_.control.trace_opened;
  }

 private:
  Program& program_;
};

/// Feeds `text` to the reader until it stops; returns one entry per result ("set" with the five
/// values, "end" or "trace failed").
std::string read_all(const std::string& text, Program& program) {
  program.streams.capture_console();
  program.streams.input_file.open_text(text);
  if (program.control.names.trace.empty()) {
    program.control.names.trace = scratch_path("reader_test.trc").string();
  }
  std::string transcript;
  FileTrace trace(program);
  for (int guard = 0; guard < 1000; ++guard) {
    SetInputs r;
    ReadResult result =
        next_input_set(program.settings, r, program.streams.input_file, program.streams.out, trace);
    if (result == ReadResult::set_ready) {
      transcript += "set";
      for (double v : {r.L_h, r.B_h, r.L1_L, r.b_h, r.h1_h}) transcript += " " + format_real(v, 6);
      transcript += "; ";
    } else {
      transcript += result == ReadResult::input_ended ? "end" : "trace failed";
      break;
    }
  }
  return transcript;
}

struct ReaderCase {
  const char* name;
  std::string input;
  const char* transcript;
  const char* console;
};

std::string incorrect(const char* label) {
  return std::string("Incorrect ") + label + " Value. Ignoring this set\n";
}

TEST(Reader, SetsCommentsAndRejections) {
  const std::string set = "10 1 0.5 1 0.5\n";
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
    EXPECT_EQ(program.settings.points, 500) << c.name;
  }
}

TEST(Reader, ValueGluedToTheWordTakesTheNextNumber) {
  Program program;
  EXPECT_EQ(read_all("[P600\n20 10 0.5 2 0.5\n", program), "end");
  EXPECT_EQ(program.settings.points, 20);
  EXPECT_EQ(program.streams.out.text(), incorrect("L1/L"));  // 10 0.5 2 ...
}

struct SettingCase {
  std::string input;
  double Settings::*real;
  int Settings::*integer;
  double expected;
};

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
    read_all(c.input, program);
    double got = c.real ? program.settings.*c.real : program.settings.*c.integer;
    EXPECT_EQ(got, c.expected) << c.input.substr(0, 40);
  }
}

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
    double value = -1;
    EXPECT_TRUE(read_real(in, value)) << c.text.substr(0, 40);
    EXPECT_EQ(value, c.value) << c.text.substr(0, 40);
    EXPECT_EQ(in.peek(), ' ');
  }
}

TEST(Reader, OctalStopsAtEightAndTheRestIsASet) {
  Program program;
  EXPECT_EQ(read_all("[P 08 1 0.5 1 0.5\n", program), "set 8 1 0.5 1 0.5; end");
  EXPECT_EQ(program.settings.points, 4);
}

TEST(Reader, FailedSettingValueStopsAllLaterItems) {
  Program program;
  EXPECT_EQ(read_all("10 1 0.5 1 0.5\n[I 2x\n[P zz\n10 1 0.5 1 0.5\n", program),
            "set 10 1 0.5 1 0.5; end");
  EXPECT_EQ(program.settings.max_main_iterations, 2);
  EXPECT_EQ(program.settings.points, 4);
  EXPECT_TRUE(program.streams.input_file.failed());
}

std::string file_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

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
    std::remove(program.control.names.trace.c_str());
    EXPECT_EQ(read_all(c.input, program), "end") << c.input;
    EXPECT_EQ(program.control.trace_opened, c.opened) << c.input;
    EXPECT_EQ(program.settings.trace, c.trace) << c.input;
    program.streams.trace_file.close();
    EXPECT_EQ(file_text(program.control.names.trace), c.opened ? header : "") << c.input;
  }
}

TEST(Reader, TraceFileThatCannotBeCreatedStopsTheRun) {
  Program program;
  program.control.names.trace = ::testing::TempDir() + "no/such/dir/x.trc";
  EXPECT_EQ(read_all("[T 1\n10 1 0.5 1 0.5\n", program), "trace failed");
  EXPECT_EQ(program.streams.out.text(),
            "Unable to Open File " + program.control.names.trace + " for Trace Output.\n");
}

}  // namespace
}  // namespace vantrel
