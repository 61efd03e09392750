// Runs on several threads and in chunks write every byte that the run on one thread writes.
#include "pipeline/scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "elliptic/carlson_rf.h"
#include "model/messages.h"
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

/// Light sets by the thousand, which go to the workers in groups: rejections, first-pass
/// failures and a change of settings fall among them.
std::string light_sets() {
  std::string deck = "[P 4\n[N 2\n[F 0\n[W 0\n";
  for (int set = 0; set < 4000; ++set) {
    if (set == 1500) deck += "[P 6\n";
    if (set == 2500) deck += "[T 1\n";
    if (set % 997 == 0) deck += "x 1 2 3 4\n";
    deck += set % 613 == 0 ? "20 2 0.3 14 0.25\n"
                           : std::to_string(5 + set % 40) + " 1 0." + std::to_string(2 + set % 7) +
                                 " 1 0." + std::to_string(1 + set % 9) + "\n";
  }
  return deck;
}

/// How the solver of FailingSolver makes its set fail.
enum class Failure { none, out_of_memory, numeric_error };

/// The program's solver, but for one set, which fails as memory or the elliptic integrals can
/// make it fail: its main iteration throws std::bad_alloc, or its comparison case writes the
/// first `lines` lines of its text and meets the fatal numeric error.
class FailingSolver final : public SetSolver {
 public:
  FailingSolver(Failure failure = Failure::none, long long set = 0, int lines = 0)
      : failure_(failure), set_(set), lines_(lines) {}

  SetResult solve(const SetJob& job, const SetResult& previous, TextStream& err, TextStream& trace,
                  ParallelFor& parallel) override {
    if (job.number == set_ && failure_ == Failure::out_of_memory) throw std::bad_alloc();
    return real_.solve(job, previous, err, trace, parallel);
  }
  bool compare(const SetJob& job, TextStream& report, TextStream& surface, NumericError& error,
               ParallelFor& parallel, const SurfaceTable* table) override {
    if (job.number != set_ || failure_ != Failure::numeric_error) {
      return real_.compare(job, report, surface, error, parallel, table);
    }
    TextStream whole_report, whole_surface;
    whole_report.capture();
    whole_surface.capture();
    whole_report.set_precision(report.precision());
    whole_surface.set_precision(surface.precision());
    real_.compare(job, whole_report, whole_surface, error, parallel, nullptr);
    report << first_lines(whole_report.text());
    surface << first_lines(whole_surface.text());
    error.message = messages::kInvalidRfArguments;
    return false;
  }

 private:
  std::string first_lines(const std::string& text) const {
    std::size_t end = 0;
    for (int line = 0; line < lines_ && end != std::string::npos; ++line) {
      end = text.find('\n', end + 1);
    }
    return text.substr(0, end);
  }

  SeepageSolver real_;
  Failure failure_;
  long long set_;
  int lines_;
};

struct Outputs {
  int status = 0;
  std::string out, err, console;             // console: both streams in the order they were written
  std::map<std::string, std::string> files;  // by extension, for the files that exist
};

/// Runs the program in-process on `input` as dir/case.in with `options` before the names.
Outputs run_case(const fs::path& dir, const std::string& input,
                 const std::vector<std::string>& options, std::vector<std::string> names = {},
                 FailingSolver solver = FailingSolver()) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "case.in", std::ios::binary) << input;
  CaptureLog console;
  Outputs result;
  {
    Program program;
    program.streams.out.capture_into(&console.sink(0));
    program.streams.err.capture_into(&console.sink(1));
    std::vector<std::string> args = options;
    args.push_back((dir / "case.in").string());
    args.insert(args.end(), names.begin(), names.end());
    result.status = run_program(args, program, solver);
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
    FailingSolver solver;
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
      {"numeric error before the table", kMixed, {}, {Failure::numeric_error, 2, 0}},
      {"numeric error inside the table", kMixed, {}, {Failure::numeric_error, 5, 5}},
      {"numeric error at the last row", kMixed, {}, {Failure::numeric_error, 9, 6}},
      {"out of memory in the first set", kMixed, {}, {Failure::out_of_memory, 1}},
      {"out of memory after a first-pass failure", kMixed, {}, {Failure::out_of_memory, 4}},
      // Tables long enough to be integrated and formatted on several threads.
      {"long tables", kLongTables, {}, {}},
      // Free surfaces of more than one block of points, their rows formatted on the threads.
      {"tables past a block", "[P 20\n[A 0.01\n[N 700\n10 1 0.5 1 0.5\n12 1 0.6 2 0.5\n", {}, {}},
      {"light sets", light_sets(), {}, {}},
      {"out of memory among light sets", light_sets(), {}, {Failure::out_of_memory, 3100}},
      {"numeric error inside a long table", kLongTables, {}, {Failure::numeric_error, 2, 40}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> names;
    for (const std::string& name : c.names) {
      names.push_back(name[0] == '@' ? (dir_ / name.substr(1)).string() : name);
    }
    const Outputs one = run_case(dir_, c.input, {"--jobs", "1"}, names, c.solver);
    for (const char* jobs : {"2", "3", "8"}) {
      expect_same(run_case(dir_, c.input, {"--jobs", jobs}, names, c.solver), one,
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
}

/// The program's solver, noting what the console and the report file on disk hold when each
/// set's main iteration and comparison case begin.
class WatchingSolver final : public SetSolver {
 public:
  WatchingSolver(const CaptureLog& console, fs::path report)
      : console_(console), report_(std::move(report)) {}

  SetResult solve(const SetJob& job, const SetResult& previous, TextStream& err, TextStream& trace,
                  ParallelFor& parallel) override {
    seen_before_solve.push_back(seen());
    return real_.solve(job, previous, err, trace, parallel);
  }
  bool compare(const SetJob& job, TextStream& report, TextStream& surface, NumericError& error,
               ParallelFor& parallel, const SurfaceTable* table) override {
    seen_before_compare.push_back(seen());
    return real_.compare(job, report, surface, error, parallel, table);
  }

  std::vector<std::string> seen_before_solve, seen_before_compare;

 private:
  std::string seen() const {
    std::string console;
    console_.text().for_each([&](int stream, std::string_view text) {
      if (stream == kOut) console += text;
    });
    return console + "|" + read_file(report_);
  }

  const CaptureLog& console_;
  fs::path report_;
  SeepageSolver real_;
};

TEST_F(Scheduler, OnOneThreadEachStepIsWrittenBeforeTheNextIsComputed) {
  // What a set has written is on the console and on disk while its next step is computed, each
  // line flushed as it is written, as progress to watch.
  fs::create_directories(dir_);
  std::ofstream(dir_ / "case.in") << "[P 20\n[A 0.01\n[N 3\n10 1 0.5 1 0.5\n12 1 0.6 2 0.5\n";
  CaptureLog console;
  WatchingSolver solver(console, dir_ / "case.out");
  Program program;
  program.streams.out.capture_into(&console.sink(kOut));
  program.streams.err.capture_into(&console.sink(kErr));
  ASSERT_EQ(run_program({"-j", "1", (dir_ / "case.in").string()}, program, solver), 0);
  ASSERT_EQ(solver.seen_before_solve.size(), 2u);
  ASSERT_EQ(solver.seen_before_compare.size(), 2u);
  const std::string& solve2 = solver.seen_before_solve[1];
  EXPECT_NE(solve2.find("For Input Set No. 1 ... saved\nFor Input Set No. 2 ...|"),
            std::string::npos);
  EXPECT_NE(solve2.find("Input set no. 1"), std::string::npos);
  EXPECT_EQ(solve2.find("Input set no. 2"), std::string::npos);
  const std::string& compare2 = solver.seen_before_compare[1];
  const std::size_t set2 = compare2.find("Input set no. 2");
  ASSERT_NE(set2, std::string::npos);
  EXPECT_NE(compare2.find("\nFree Surface CDE...\n   xd/L1     yd/h1\n0.0   0.0\n", set2),
            std::string::npos);
}

TEST_F(Scheduler, TheFatalNumericErrorEndsTheRunWithWhatItsSetWrote) {
  const Outputs whole = run_case(dir_, kLongTables, {"-j", "1"});
  const std::string message =
      "\nNumerical Recipes run-time error...\ninvalid arguments in rf...\nnow exiting to "
      "system...\n";
  for (const char* jobs : {"1", "4"}) {
    // Set 2's comparison case fails among the rows of its table.
    const Outputs fatal =
        run_case(dir_, kLongTables, {"-j", jobs}, {}, {Failure::numeric_error, 2, 40});
    EXPECT_EQ(fatal.status, 1) << jobs;
    // Set 2's banner, then the message: no " saved", no closing message.
    const std::string banner = "For Input Set No. 2 ...";
    EXPECT_EQ(fatal.out, whole.out.substr(0, whole.out.find(banner) + banner.size())) << jobs;
    ASSERT_GE(fatal.err.size(), message.size());
    EXPECT_EQ(fatal.err.substr(fatal.err.size() - message.size()), message) << jobs;
    // Every file holds what was written before the failure, up to a whole line, and not a
    // byte after it: the rows written are there, the rest and set 3 are not.
    for (const char* extension : {"out", "dat", "fs"}) {
      const std::string& text = fatal.files.at(extension);
      EXPECT_EQ(whole.files.at(extension).substr(0, text.size()), text) << extension << jobs;
    }
    const std::string& out = fatal.files.at("out");
    EXPECT_EQ(whole.files.at("out")[out.size()], '\n');
    const std::size_t table = out.rfind("Free Surface without intermediate drain...");
    ASSERT_NE(table, std::string::npos);
    // 40 lines of the comparison's text, the first three before the table's heading.
    EXPECT_EQ(std::count(out.begin() + static_cast<std::ptrdiff_t>(table), out.end(), '\n'), 37);
    EXPECT_NE(fatal.files.at("dat").find("\n2   "), std::string::npos);
    EXPECT_EQ(fatal.files.at("dat").find("\n3   "), std::string::npos);
  }
}

TEST_F(Scheduler, ASetThatRunsOutOfMemoryEndsTheRunAfterTheSetsBeforeIt) {
  const Outputs one = run_case(dir_, kMixed, {"-j", "1"});
  for (const char* jobs : {"1", "4"}) {
    const Outputs failed = run_case(dir_, kMixed, {"-j", jobs}, {}, {Failure::out_of_memory, 5});
    EXPECT_EQ(failed.status, 1);
    const std::size_t set5 = one.out.find("For Input Set No. 5 ...");
    EXPECT_EQ(failed.out, one.out.substr(0, set5 + 23)) << jobs;
    EXPECT_NE(failed.err.find("\nvantrel: input set 5 could not be solved: std::bad_alloc\n"),
              std::string::npos)
        << jobs;
    const std::string& data = failed.files.at("dat");
    EXPECT_EQ(data, one.files.at("dat").substr(0, data.size())) << jobs;
    EXPECT_NE(data.find("\n4   "), std::string::npos) << jobs;
    EXPECT_EQ(data.find("\n5   "), std::string::npos) << jobs;
  }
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
