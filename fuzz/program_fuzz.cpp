// Whole input files through reader, solver and writers, with the numeric settings held small so
// that every input runs in little time; what each set writes must follow the documented layout.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_checks.h"
#include "input/reader.h"
#include "model/carried_fields.h"
#include "output_layout.h"
#include "pipeline/capture_log.h"
#include "pipeline/program.h"
#include "pipeline/set_steps.h"

using namespace vantrel;

namespace {

/// Keeps the trace in memory, as the driver would write it to its file.
class TraceInMemory : public TraceSwitch {
 public:
  explicit TraceInMemory(Program& program) : program_(program) {}
  bool trace_opened() const override { return program_.control.trace_opened; }
  bool open_trace_file() override {
    program_.streams.trace_file.capture();
    // The formatter caps precision at 15 digits, so 20 prints as 15; the layout check accordingly
    // reads trace numbers with 15.
    program_.streams.trace_file.set_precision(20);
    // trace_opened() answers from this flag, so the reader learns through it that the trace is
    // already open.
    program_.control.trace_opened = true;
    return true;
  }

 private:
  Program& program_;
};

// Joins the pieces of both streams in the order written, without stream numbers, because the
// layout check expects messages between the banner and " saved".
std::string console_text(const CaptureLog& log) {
  std::string text;
  log.text().for_each([&](int, std::string_view part) { text += part; });
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Program program;
  Streams& streams = program.streams;
  CaptureLog console;  // standard output and standard error in the order they were written
  streams.out.capture_into(&console.sink(0));
  streams.err.capture_into(&console.sink(1));
  streams.report_file.capture();
  streams.data_file.capture();
  streams.surface_file.capture();
  streams.input_file.open_text(std::string(reinterpret_cast<const char*>(data), size));
  TraceInMemory trace(program);
  InOrder in_order;
  SeepageSolver solver;
  SetContext context{streams, in_order, [] { return true; }, solver};
  SetInputs inputs;
  SetResult previous;
  NoReaderEvents events;
  for (;;) {
    ReadResult result =
        next_input_set(program.settings, inputs, streams.input_file, streams.out, trace, events);
    if (result != ReadResult::set_ready) break;
    // A reference, so the limits below are written into the program's settings and the next set is
    // read on top of them.
    Settings& s = program.settings;
    // Keeps the parity of the count: 43 becomes 41 and 100 becomes 40.
    if (s.points > 40) s.points = 40 + s.points % 2;
    if (s.surface_points > 5) s.surface_points = 5;
    if (s.max_main_iterations > 20) s.max_main_iterations = 20;

    // The captures grow over all sets, so these sizes mark where this set's text begins. They are
    // taken after the read, which keeps anything the reader printed out of the set's console text;
    // that text must open with the banner.
    const std::size_t before[] = {console_text(console).size(), streams.report_file.text().size(),
                                  streams.data_file.text().size(),
                                  streams.surface_file.text().size(),
                                  streams.trace_file.text().size()};
    // The number is raised before the set begins, and the same value is later expected in the
    // banners and the data line.
    const SetJob job{++program.control.set_number, s, inputs};
    SetResult solved;
    require(begin_set(job, previous, context, solved), "writes to memory never fail");
    // The merged record r, not solved, is what gets written and what the next set receives as
    // previous.
    const SetResult r = carry_from(solved, previous);
    previous = r;
    bool failed = false;
    require(finish_set(job, r, context, failed) == StepsEnd::done, "writes to memory never fail");
    // The layout check accepts nan and inf as numbers, so a set that reports success with such a
    // result is caught only here.
    if (r.set_error == 0) {
      require(std::isfinite(r.qc_kh) && std::isfinite(r.qci_kh) && std::isfinite(r.hf_h) &&
                  std::isfinite(r.qd_kh),
              "a set without error has finite results");
    }
    // Each text is cut at its mark, leaving what this set alone wrote. The settings are the
    // limited ones it was solved with, which fix the expected row counts: 5 surface points give 4
    // rows for each profile.
    check_set_layout(
        {program.control.set_number, s, inputs, r, console_text(console).substr(before[0]),
         streams.report_file.text().substr(before[1]), streams.data_file.text().substr(before[2]),
         streams.surface_file.text().substr(before[3]),
         streams.trace_file.text().substr(before[4])});
  }
  return 0;
}
