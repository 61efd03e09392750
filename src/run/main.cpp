#include <exception>
#include <string>
#include <vector>

#include "files/output_files.h"
#include "platform/console_window.h"
#include "platform/standard_streams.h"
#include "run/driver.h"
#include "streams/native_names.h"

#ifdef _WIN32
// File names are taken as given on every system: a MinGW runtime built to expand wildcards would
// turn "vantrel *.in" into "vantrel a.in b.in", and b.in into the report.
extern "C" {
int _dowildcard = 0;
}
#endif

namespace {

int run_main(const std::vector<std::string>& args) {
  vantrel::guard_standard_streams();
  // Static storage: the streams are flushed and closed however main returns.
  static vantrel::Program program;
  program.streams.use_console();
  int status = 1;
  try {
    status = vantrel::run_program(args, program);
  } catch (const std::exception& e) {
    // Memory ran out outside a worker: end with a message, not silently.
    program.streams.err << "\nvantrel: " << e.what() << "\n";
  }
  // Help, version, count and any end that the run did not check: the console must have taken
  // every byte for the status to be 0.
  program.streams.out.flush();
  if (status == 0 && vantrel::report_console_failure(program.streams)) status = 1;
  vantrel::hold_own_console_window(program.streams.out);
  return status;
}

}  // namespace

#ifdef _WIN32
// The wide entry point: every name reaches the program whole, in any script, as UTF-8.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(vantrel::utf8(argv[i]));
  return run_main(args);
}
#else
int main(int argc, char** argv) {
  return run_main(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
