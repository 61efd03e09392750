// How a run ends when its input cannot be read to the end or its console cannot be written:
// status 1 and the reason, after the same bytes at every job count.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "files/file_names.h"
#include "files/output_files.h"
#include "piece_source.h"
#include "pipeline/program.h"
#include "pipeline/scheduler.h"
#include "scratch_path.h"

namespace fs = std::filesystem;

namespace vantrel {
namespace {

struct Ended {
  int status = 0;
  std::string out, err, files;
};

/// Runs `deck` (written as dir/case.in) on `jobs` threads. `prepare` may replace the input or
/// the console after the files are open; the console is captured unless it does.
template <typename Prepare>
Ended run_deck(const fs::path& dir, const std::string& deck, int jobs, Prepare prepare) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string input = (dir / "case.in").string();
  std::ofstream(input, std::ios::binary) << deck;
  Ended ended;
  {
    Program program;
    program.streams.capture_console();
    program.control.names = choose_file_names({input});
    if (!open_input(program.control.names, program.streams) ||
        !open_outputs(program.control.names, program.streams, true, TraceCheck::none)) {
      return ended;
    }
    prepare(program);
    SeepageSolver solver;
    ended.status = run_sets(program, jobs, {}, solver);
    ended.out = program.streams.out.text();
    ended.err = program.streams.err.text();
  }
  for (const char* extension : {".out", ".dat", ".fs", ".trc"}) {
    std::ifstream in(dir / (std::string("case") + extension), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ended.files += std::string(extension) + ":" + text.str();
  }
  return ended;
}

/// Sets that converge, fail, write tables and trace, repeated past a few kilobytes.
std::string long_deck() {
  std::string deck = "[P 20\n[A 0.01\n[N 3\n";
  for (int i = 0; i < 40; ++i) {
    deck += "10 1 0.5 1 0.5\n20 2 0.3 14 0.25\n[T " + std::to_string(i % 2) +
            "\n12 1 0.6 4.8 0.5\n10 0 0.5 1 0.5\n[I 2\n8 1 0.5 1 0.5\n[I 100\n15 1 0.4 2 0.75\n";
  }
  return deck;
}

class InputEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = scratch_path(std::string("vantrel_input_end_") +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(InputEnd, AReadErrorEndsTheRunAfterTheSetsReadWhole) {
  const std::string deck = long_deck();
  constexpr std::size_t kPiece = 1000;
  // What was read before the failing third read, up to its last line feed, is a deck of its own.
  const std::string read = deck.substr(0, 2 * kPiece);
  const Ended whole = run_deck(dir_, read.substr(0, read.rfind('\n') + 1), 1, [](Program&) {});
  const std::string closing = "\nNo More Input Sets.\n\a\a";
  ASSERT_EQ(whole.status, 0);
  ASSERT_EQ(whole.out.substr(whole.out.size() - closing.size()), closing);
  for (int jobs : {1, 2, 8}) {
    const Ended failed = run_deck(dir_, deck, jobs, [&](Program& program) {
      program.streams.input_file.open(std::make_unique<PieceSource>(deck, kPiece, 3), "case.in");
    });
    EXPECT_EQ(failed.status, 1) << jobs;
    EXPECT_EQ(failed.out, whole.out.substr(0, whole.out.size() - closing.size())) << jobs;
    EXPECT_EQ(failed.err, whole.err + "vantrel: case.in: Input/output error\n") << jobs;
    EXPECT_TRUE(failed.files == whole.files) << jobs;
  }
}

TEST_F(InputEnd, AConsoleThatCannotBeWrittenEndsTheRunAtOnce) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  // Standard output fails at the first banner, standard error at the first solver warning.
  const std::string warns = "[P 20\n[A 0.5\n[N 2\n1e18 1e-3 0.5 1 0.5\n" + long_deck();
  const struct {
    const char* name;
    std::string deck;
    bool out_full;
    const char* told;
  } cases[] = {
      {"standard output", long_deck(), true, "vantrel: standard output: No space left on device\n"},
      {"standard error", warns, false,
       "For Input Set No. 1 ...\nvantrel: standard error: No space left on device\n"},
  };
  for (const auto& c : cases) {
    Ended first;
    for (int jobs : {1, 2, 8}) {
      const Ended ended = run_deck(dir_, c.deck, jobs, [&](Program& program) {
        TextStream& full = c.out_full ? program.streams.out : program.streams.err;
        full.open("/dev/full");
        full.set_unit_buffered(!c.out_full);  // as standard error is
      });
      EXPECT_EQ(ended.status, 1) << c.name << jobs;
      EXPECT_EQ(c.out_full ? ended.err : ended.out, c.told) << c.name << jobs;
      // The first set stops at its first check, before its report.
      EXPECT_EQ(
          ended.files.substr(0, ended.files.find(".fs:")),
          ".out:.dat:Set_No.   L_h  B_h   L1_h   b_h   h1_h   qc_kh   qci_kh   hf_h   qd_kh\n")
          << c.name << jobs;
      if (jobs == 1) first = ended;
      EXPECT_TRUE(ended.files == first.files) << c.name << jobs;
    }
  }
}

}  // namespace
}  // namespace vantrel
