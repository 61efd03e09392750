#include <exception>
#include <string>
#include <vector>

#include "run/driver.h"
#include "run/standard_streams.h"

#ifdef _WIN32
// File names are taken as given on every system: a MinGW runtime built to expand wildcards would
// turn "vantrel *.in" into "vantrel a.in b.in", and b.in into the report.
extern "C" {
int _dowildcard = 0;
}
#endif

int main(int argc, char** argv) {
  vantrel::guard_standard_streams();
  // Static storage: the streams are flushed and closed however main returns.
  static vantrel::Program program;
  program.streams.use_console();
  try {
    std::vector<std::string> args(argv + 1, argv + argc);
    return vantrel::run_program(args, program);
  } catch (const std::exception& e) {
    // Memory ran out outside a worker: end with a message, not silently.
    program.streams.err << "\nvantrel: " << e.what() << "\n";
    return 1;
  }
}
