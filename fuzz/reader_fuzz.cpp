// Arbitrary bytes through the input reader: it must end, and keep every setting and accepted
// set within its bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_checks.h"
#include "run/driver.h"
#include "run/reader.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Program program;
  program.streams.capture_console();
  program.control.names.trace = "/dev/null";
  program.streams.input_file.open_text(std::string(reinterpret_cast<const char*>(data), size));
  TraceOpener trace(program);
  // Every accepted set takes at least one character, so size + 1 calls end any input.
  for (std::size_t calls = 0;; ++calls) {
    require(calls <= size + 1, "reader ends");
    ReadResult result = next_input_set(program.settings, program.record, program.streams.input_file,
                                       program.streams.out, trace);
    check_settings(program.settings);
    if (result != ReadResult::set_ready) break;
    check_accepted_set(program.record);
  }
  return 0;
}
