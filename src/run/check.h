// --check: the reader's verdict on an input file, as JSON Lines, for the program's clients.
#pragma once

#include "pipeline/program.h"

namespace vantrel {

/// Opens program.control.names.input and reads it as a run does, with the same reader and the
/// same opening rules, solving nothing and writing no file. Writes one JSON object a line to
/// program.streams.out: the text's encoding first (or the error that refused the file), then
/// every setting applied, set accepted, set rejected and warning in file order, and a last line
/// with the counts. Returns the exit status: 1 when the file is refused, else 0.
int check_input(Program& program);

}  // namespace vantrel
