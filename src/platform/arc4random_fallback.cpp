// Linked into a program that carries its own C++ runtime (packaging.cmake): that runtime's
// std::random_device refers to arc4random, which glibc has only from 2.36, and the program
// must run from glibc 2.34. The program never draws random numbers; this keeps the reference
// inside it, served by getrandom (glibc 2.25).
#include <sys/random.h>

#include <cstdint>
#include <cstdlib>

extern "C" std::uint32_t arc4random() {
  std::uint32_t value = 0;
  if (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) std::abort();
  return value;
}
