/*
 * Writes the head and the closing row of the comparison table; the rows go between the two calls,
 * and the closing row leaves its line open.
 */
#include "output/no_drain.h"

namespace vantrel {

void write_no_drain_head(double Q, TextStream& report, TextStream& surface) {
  report << "\nCorresponding values without intermediate drain..."
         << "\nqc/kh = " << Q
         << "\nFree Surface without intermediate drain...\n   x/L     y/h\n0.0   0.0";
  surface << "\nFree Surf. W/o Int. drain...\nx/L     1-y/h\n0.0   1.0";
}

void write_no_drain_end(TextStream& report, TextStream& surface) {
  report << "\n1.0   1.0";
  surface << "\n1.0   0.0";
}

}  // namespace vantrel
