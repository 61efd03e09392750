/*
 * Occupies closed standard descriptors with the null device and reports a failed console stream on
 * the other one. The guard must run before other files are opened, since those could already have
 * taken a low descriptor.
 */
#include "run/standard_streams.h"

#include <string>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace vantrel {

void guard_standard_streams() {
#ifndef _WIN32
  // Ascending order matters: with 0 and 1 both closed, 0 is filled first, so the next open()
  // returns 1.
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    // open() takes the lowest free descriptor, which is this one.
    const int opened = open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
    if (opened != descriptor && opened != -1) close(opened);
  }
#endif
}

bool report_console_failure(Streams& streams) {
  const struct {
    TextStream& stream;
    const char* name;
    TextStream& other;
  } consoles[] = {{streams.out, "standard output", streams.err},
                  {streams.err, "standard error", streams.out}};
  // Standard output is looked at first; when both failed, only its failure is reported, and the
  // result is still true.
  for (const auto& console : consoles) {
    if (!console.stream.failed()) continue;
    const int error = console.stream.error();
    // Standard output's line is open while a set is solved.
    if (&console.other == &streams.out) console.other << "\n";
    console.other << "vantrel: " << console.name << ": "
                  << (error != 0 ? std::generic_category().message(error) : "write failed") << "\n";
    console.other.flush();
    return true;
  }
  return false;
}

}  // namespace vantrel
