#include "files/console_outputs.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace vantrel {

// Windows gives the console's handles no such names; an output there is opened as any other.
std::FILE* console_file([[maybe_unused]] const std::string& name,
                        [[maybe_unused]] const TextStream& out,
                        [[maybe_unused]] const TextStream& err) {
#ifndef _WIN32
  struct stat target;
  if (stat(name.c_str(), &target) != 0) return nullptr;  // not there yet: not the console's
  for (std::FILE* console : {out.console(), err.console()}) {
    struct stat open_file;
    if (console != nullptr && fstat(fileno(console), &open_file) == 0 &&
        open_file.st_dev == target.st_dev && open_file.st_ino == target.st_ino) {
      return console;
    }
  }
#endif
  return nullptr;
}

}  // namespace vantrel
