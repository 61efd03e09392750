// Whole input files through reader, solver and writers, with the numeric settings held small so
// that every input runs in little time.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_checks.h"
#include "run/driver.h"
#include "run/reader.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Program program;
  Streams& streams = program.streams;
  streams.capture_console();
  streams.report_file.capture();
  streams.data_file.capture();
  streams.surface_file.capture();
  program.control.names.trace = "/dev/null";
  streams.input_file.open_text(std::string(reinterpret_cast<const char*>(data), size));
  TraceOpener trace(program);
  for (;;) {
    ReadResult result =
        next_input_set(program.settings, program.record, streams.input_file, streams.out, trace);
    if (result != ReadResult::set_ready) break;
    Settings& s = program.settings;
    if (s.points > 40) s.points = 40 + s.points % 2;
    if (s.surface_points > 5) s.surface_points = 5;
    if (s.max_main_iterations > 20) s.max_main_iterations = 20;
    require(run_input_set(program), "writes to memory never fail");
    const CaseRecord& r = program.record;
    if (r.set_error == 0) {
      require(std::isfinite(r.qc_kh) && std::isfinite(r.qci_kh) && std::isfinite(r.hf_h) &&
                  std::isfinite(r.qd_kh),
              "a set without error has finite results");
    }
  }
  return 0;
}
