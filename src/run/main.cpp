#include <string>
#include <vector>

#include "run/driver.h"

#ifdef _WIN32
// File names are taken as given on every system: a MinGW runtime built to expand wildcards would
// turn "vantrel *.in" into "vantrel a.in b.in", and b.in into the report.
extern "C" {
int _dowildcard = 0;
}
#endif

int main(int argc, char** argv) {
  // Static storage: a fatal numeric error ends the process through std::exit, and the files
  // must still be flushed and closed then.
  static vantrel::Program program;
  program.streams.use_console();
  std::vector<std::string> args(argv + 1, argv + argc);
  return vantrel::run_program(args, program);
}
