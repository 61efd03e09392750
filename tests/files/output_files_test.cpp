// Opening the outputs as two runs at once would: the lock on each file that a run writes.
#include "files/output_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "files/file_names.h"
#include "scratch_path.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

/// One run's streams and names, its console kept in memory.
struct OneRun {
  explicit OneRun(const std::vector<std::string>& args) : names(choose_file_names(args)) {
    streams.capture_console();
  }
  bool open(TraceCheck trace = TraceCheck::hold) {
    return open_input(names, streams) && open_outputs(names, streams, true, trace);
  }
  FileNames names;
  Streams streams;
};

std::string text_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(OutputFiles, AFileThatAnotherRunWritesIsRefusedAndLeftAlone) {
  const fs::path dir = scratch_path("vantrel_output_locks");
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string in = (dir / "run.in").string();
  std::ofstream(in) << "10 1 0.5 1 0.5\n";
  auto name = [&](const char* file) { return (dir / file).string(); };
#ifdef _WIN32
  const char* const device = "NUL";
#else
  const char* const device = "/dev/null";
#endif

  std::ofstream(name("t.trc")) << "an earlier trace";
  OneRun first({in, name("r.out"), name("d.dat"), device, name("t.trc")});
  ASSERT_TRUE(first.open()) << first.streams.err.text();
  first.streams.report_file << "the first run's report";
  first.streams.report_file.flush();
  const struct {
    std::vector<std::string> args;
    std::string refused;  // empty: the run may go on
  } cases[] = {
      {{in, name("r.out")}, name("r.out")},
      {{in, name("other.out"), name("d.dat")}, name("d.dat")},
      // The trace, held from the start although tracing is not yet switched on.
      {{in, name("a.out"), name("a.dat"), name("a.fs"), name("t.trc")}, name("t.trc")},
      {{in, name("b.out"), name("b.dat"), device}, ""},  // devices are not locked
  };
  for (const auto& c : cases) {
    OneRun second(c.args);
    EXPECT_EQ(second.open(), c.refused.empty()) << c.refused;
    EXPECT_EQ(second.streams.out.text(), "") << c.refused;
    if (!c.refused.empty()) {
      EXPECT_EQ(second.streams.err.text(),
                "vantrel: " + c.refused + " is being written by another run\n");
    }
    close_files(second.streams, false);
  }
  EXPECT_EQ(text_of(dir / "r.out"), "the first run's report");
  for (const char* untouched : {"other.out", "a.out", "a.dat", "a.fs"}) {
    EXPECT_FALSE(fs::exists(dir / untouched)) << untouched;
  }
  EXPECT_EQ(text_of(dir / "t.trc"), "an earlier trace");

  // A part that writes no trace byte neither makes nor locks the trace file.
  OneRun part({in, name("p.out"), name("p.dat"), name("p.fs"), name("t.trc")});
  EXPECT_TRUE(part.open(TraceCheck::check_only)) << part.streams.err.text();
  close_files(part.streams, false);

  // The locks end with the run that held them.
  close_files(first.streams, false);
  first.names.trace_checked.reset();
  OneRun later({in, name("r.out"), name("d.dat"), device, name("t.trc")});
  EXPECT_TRUE(later.open()) << later.streams.err.text();
  EXPECT_EQ(text_of(dir / "r.out"), "");
  close_files(later.streams, false);
  later.names.trace_checked.reset();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vantrel
