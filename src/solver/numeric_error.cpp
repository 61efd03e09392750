#include "solver/numeric_error.h"

#include "model/messages.h"

namespace vantrel {

void fatal_numeric_error(const NumericError& error, TextStream& err) {
  // err is tied to standard output, so what the console has waiting shows first.
  err << messages::kFatalNumeric << error.message << messages::kFatalNumericEnd;
}

}  // namespace vantrel
