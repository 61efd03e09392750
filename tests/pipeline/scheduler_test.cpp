// Runs on several threads and in chunks write every byte that the run on one thread writes.
#include "pipeline/scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pipeline/capture_log.h"
#include "run/driver.h"
#include "scratch_path.h"

namespace fs = std::filesystem;

namespace vantrel {
namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Cheap settings, rejections, a trace switched on and off midway, first-pass failures after
// successes of other geometries and in a row, failures in the first and second Iterations call
// of the first pass and at the pass limit, and sets with the tables or the comparison off.
const char* const kMixed =
    "; first-pass failure before any set\n"
    "10 0 0.5 1 0.5\n"
    "[P 20\n[A 0.01\n[N 3\n"
    "20 2 0.3 14 0.25\n"
    "10 1 0.5 1 0.5\n"
    "20 2 0.3 14 0.25\n"
    "12 1 0.6 4.8 0.5\n"
    "[T 1\n"
    "15 1 0.4 2 0.75\n"
    "[I 2\n"
    "10 1 0.5 1 0.5\n"
    "8 1 0.5 1 0.5\n"
    "[A 0.5\n"
    "10 1 0.5 1 0.5\n"
    "[I 100\n[A 0.01\n[F 0\n"
    "15 1 0.4 2 0.75\n"
    "x 1 2 3 4\n"
    "[W 0\n"
    "12 2 0.5 3 1\n"
    "[F 1\n[T 0\n"
    "10 1 0.5 5 0.5\n"
    "12 2 0.5 3 0.5\n"
    "[W 1\n"
    "20 1 0.3 2 1.2\n"
    "1 2 3\n";

const char* const kLongTables =
    "[P 20\n[A 0.01\n[N 100\n10 1 0.5 1 0.5\n12 1 0.6 2 0.5\n[N 20\n[P 5000\n8 1 0.5 1 0.5\n";

struct Outputs {
  int status = 0;
  std::string out, err, console;             // console: both streams in the order they were written
  std::map<std::string, std::string> files;  // by extension, for the files that exist
};

/// Runs the program in-process on `input` as dir/case.in with `options` before the names.
Outputs run_case(const fs::path& dir, const std::string& input,
                 const std::vector<std::string>& options, std::vector<std::string> names = {},
                 Fault fault = {}) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "case.in", std::ios::binary) << input;
  CaptureLog console;
  Outputs result;
  {
    Program program;
    program.streams.out.capture_into(&console.sink(0));
    program.streams.err.capture_into(&console.sink(1));
    program.control.fault = fault;
    std::vector<std::string> args = options;
    args.push_back((dir / "case.in").string());
    args.insert(args.end(), names.begin(), names.end());
    result.status = run_program(args, program);
  }
  console.text().for_each([&](int stream, std::string_view text) {
    (stream == kOut ? result.out : result.err) += text;
    result.console += text;
  });
  for (const char* extension : {"out", "dat", "fs", "trc"}) {
    const fs::path path = dir / (std::string("case.") + extension);
    if (fs::exists(path)) result.files[extension] = read_file(path);
  }
  return result;
}

void expect_same(const Outputs& actual, const Outputs& expected, const std::string& what) {
  EXPECT_EQ(actual.status, expected.status) << what;
  EXPECT_EQ(actual.out, expected.out) << what;
  EXPECT_EQ(actual.err, expected.err) << what;
  EXPECT_EQ(actual.console, expected.console) << what;
  EXPECT_EQ(actual.files, expected.files) << what;
}

class Scheduler : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = scratch_path(std::string("vantrel_scheduler_") + info->name());
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

std::string source_file(const std::string& relative) {
  return read_file(fs::path(VANTREL_SOURCE_DIR) / relative);
}

TEST_F(Scheduler, EveryJobCountWritesTheSameBytes) {
  const struct {
    const char* name;
    std::string input;
    std::vector<std::string> names;  // beyond the input's, relative to the case directory
    Fault fault;
  } cases[] = {
      {"example", source_file("tests/golden/example/example.in"), {}, {}},
      {"series", source_file("tests/golden/series/series.in"), {}, {}},
      {"batch", source_file("examples/batch.in"), {}, {}},
      {"mixed", kMixed, {}, {}},
      {"no input set", "; nothing\n10 0 1 1 1\n", {}, {}},
      {"tables and comparison off", std::string("[F 0\n[W 0\n") + kMixed, {}, {}},
      {"report unwritable", kMixed, {"/dev/full"}, {}},
      {"data unwritable", kMixed, {"@case.out", "/dev/full"}, {}},
      {"surface unwritable", kMixed, {"@case.out", "@case.dat", "/dev/full"}, {}},
      {"trace unwritable", kMixed, {"@case.out", "@case.dat", "@case.fs", "/dev/full"}, {}},
      {"trace cannot be opened", kMixed, {"@case.out", "@case.dat", "@case.fs", "@no/t.trc"}, {}},
      {"numeric error at the first call", kMixed, {}, {2, 1}},
      {"numeric error inside the table", kMixed, {}, {5, 9}},
      {"numeric error at the last row", kMixed, {}, {9, 10}},
      // Tables long enough to be integrated and formatted on several threads.
      {"long tables", kLongTables, {}, {}},
      {"numeric error inside a long table", kLongTables, {}, {2, 40}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> names;
    for (const std::string& name : c.names) {
      names.push_back(name[0] == '@' ? (dir_ / name.substr(1)).string() : name);
    }
    const Outputs one = run_case(dir_, c.input, {"--jobs", "1"}, names, c.fault);
    for (const char* jobs : {"2", "3", "8"}) {
      expect_same(run_case(dir_, c.input, {"--jobs", jobs}, names, c.fault), one,
                  std::string(c.name) + " at --jobs " + jobs);
    }
  }
}

TEST_F(Scheduler, TheTestCasesReachWhatTheyName) {
  const Outputs mixed = run_case(dir_, kMixed, {"-j", "1"});
  EXPECT_EQ(mixed.status, 0);
  EXPECT_NE(mixed.err.find("ERROR: 2 Main Iterations are already done"), std::string::npos);
  EXPECT_NE(mixed.err.find("Error: 2 Iterations in function Iterations"), std::string::npos);
  EXPECT_NE(mixed.out.find("Incorrect L/h Value"), std::string::npos);
  // A first-pass failure reports what the set before it left: sets 3 and 4 show set 2's I5,
  // and set 1 the zeros of the start.
  const std::string& report = mixed.files.at("out");
  auto i5_of = [&report](int set) {
    const std::size_t block = report.find("Input set no. " + std::to_string(set) + "\n");
    const std::size_t line = report.find("\nI5 = ", block);
    return report.substr(line, report.find('\n', line + 1) - line);
  };
  EXPECT_EQ(i5_of(1), "\nI5 = 0");
  EXPECT_NE(i5_of(2), "\nI5 = 0");
  EXPECT_EQ(i5_of(3), i5_of(2));
  EXPECT_EQ(i5_of(4), i5_of(2));

  const Outputs fatal = run_case(dir_, kMixed, {"-j", "1"}, {}, {5, 9});
  EXPECT_EQ(fatal.status, 1);
  const std::string message =
      "\nNumerical Recipes run-time error...\ninvalid arguments in rf...\nnow exiting to "
      "system...\n";
  ASSERT_GT(fatal.err.size(), message.size());
  EXPECT_EQ(fatal.err.substr(fatal.err.size() - message.size()), message);
  EXPECT_EQ(fatal.out.find("No More Input Sets."), std::string::npos);

  // In a long table the error falls among the rows: some are written, the rest are not.
  const Outputs long_table = run_case(dir_, kLongTables, {"-j", "1"}, {}, {2, 40});
  EXPECT_EQ(long_table.status, 1);
  const std::string& out = long_table.files.at("out");
  const std::size_t table = out.rfind("Free Surface without intermediate drain...");
  ASSERT_NE(table, std::string::npos);
  const auto rows = std::count(out.begin() + static_cast<std::ptrdiff_t>(table), out.end(), '\n');
  EXPECT_GT(rows, 5);
  EXPECT_LT(rows, 99);
}

TEST_F(Scheduler, AWorkerThatThrowsEndsTheRunAfterTheSetsBeforeIt) {
  const Outputs one = run_case(dir_, kMixed, {"-j", "1"});
  const Outputs failed = run_case(dir_, kMixed, {"-j", "4"}, {}, {0, 0, 5});
  EXPECT_EQ(failed.status, 1);
  const std::size_t set5 = one.out.find("For Input Set No. 5 ...");
  EXPECT_EQ(failed.out, one.out.substr(0, set5 + 23));
  EXPECT_NE(failed.err.find("\nvantrel: input set 5 could not be solved: std::bad_alloc\n"),
            std::string::npos);
  const std::string& data = failed.files.at("dat");
  EXPECT_EQ(data, one.files.at("dat").substr(0, data.size()));
  EXPECT_NE(data.find("\n4   "), std::string::npos);
  EXPECT_EQ(data.find("\n5   "), std::string::npos);
}

/// Runs the ranges in order, each in its own directory, and concatenates each output.
Outputs run_chunks(const fs::path& dir, const std::string& input,
                   const std::vector<std::string>& ranges) {
  Outputs merged;
  int index = 0;
  for (const std::string& range : ranges) {
    Outputs part = run_case(dir / std::to_string(index++), input, {"-j", "2", "--sets", range});
    EXPECT_EQ(part.status, 0) << range;
    merged.out += part.out;
    merged.err += part.err;
    merged.console += part.console;
    for (const auto& [extension, text] : part.files) merged.files[extension] += text;
  }
  return merged;
}

TEST_F(Scheduler, ChunksConcatenateToTheWholeRun) {
  for (const std::string& input :
       {std::string(kMixed), source_file("tests/golden/example/example.in")}) {
    const Outputs whole = run_case(dir_ / "whole", input, {"-j", "1"});
    int sets = 0;
    for (std::size_t at = 0; (at = whole.out.find("For Input Set No. ", at)) != std::string::npos;
         ++at) {
      ++sets;
    }
    ASSERT_GT(sets, 0);
    // Every single boundary, with the last chunk open-ended or past the end.
    for (int first = 2; first <= sets; ++first) {
      const std::string head = "1:" + std::to_string(first - 1);
      const std::string tail = std::to_string(first) + (first % 2 == 0 ? ":" : ":100000");
      expect_same(run_chunks(dir_, input, {head, tail}), whole, head + " " + tail);
    }
    // One chunk per set.
    std::vector<std::string> singles;
    for (int set = 1; set < sets; ++set)
      singles.push_back(std::to_string(set) + ":" + std::to_string(set));
    singles.push_back(std::to_string(sets) + ":");
    expect_same(run_chunks(dir_, input, singles), whole, "one chunk per set");
    // The whole range is the whole run, and a range after the last set writes nothing.
    expect_same(run_chunks(dir_, input, {"1:"}), whole, "1:");
    const Outputs after =
        run_case(dir_ / "after", input, {"--sets", std::to_string(sets + 2) + ":"});
    EXPECT_EQ(after.console, "");
    EXPECT_EQ(after.files.at("out") + after.files.at("dat") + after.files.at("fs"), "");
    EXPECT_EQ(after.files.count("trc"), 0u);
  }
}

TEST_F(Scheduler, ChunkFindsTheRecordBeforeALongChainOfFirstPassFailures) {
  // Sets that fail in their first pass (b/h at its bound) after one that converges: every
  // chunk's first set must report the integrals the converged set left, however far back.
  std::string input = "[P 20\n[A 0.01\n[N 3\n[W 0\n10 1 0.5 1 0.5\n";
  for (int i = 0; i < 1100; ++i) input += "20 2 0.3 14 0.25\n";
  const Outputs whole = run_case(dir_ / "whole", input, {"-j", "1"});
  expect_same(run_chunks(dir_, input, {"1:1099", "1100:1100", "1101:"}), whole, "chain");
}

}  // namespace
}  // namespace vantrel
