#include <string>
#include <vector>

#include "run/driver.h"

int main(int argc, char** argv) {
  // Static storage: a fatal numeric error ends the process through std::exit, and the files
  // must still be flushed and closed then.
  static vantrel::Program program;
  program.streams.use_console();
  std::vector<std::string> args(argv + 1, argv + argc);
  return vantrel::run_program(args, program);
}
