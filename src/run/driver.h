// The program driver: reads the options, names and opens the files, then solves and reports
// every input set, in order or on several threads.
#pragma once

#include <string>
#include <vector>

#include "pipeline/program.h"
#include "pipeline/set_steps.h"

namespace vantrel {

/// Runs the program on the arguments after the program name, the sets solved by `solver`;
/// returns the exit status.
int run_program(const std::vector<std::string>& args, Program& program, SetSolver& solver);
/// The same with the program's solver.
int run_program(const std::vector<std::string>& args, Program& program);

}  // namespace vantrel
