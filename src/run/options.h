// The command line: options first, then up to five file names.
#pragma once

#include <string>
#include <vector>

namespace vantrel {

/// What the command line asks for.
struct Options {
  int jobs = 0;  // sets solved at once; 0: one per hardware thread
  long long first_set = 1;
  long long last_set = 0;  // 0: to the end of the input
  bool count_sets = false;
  bool check = false;     // the reader's verdict on the input as JSON Lines
  bool describe = false;  // the settings, ratios and results as JSON
  bool tables = false;    // the results and free-surface tables and the run record
  bool join = false;      // join the parts named in `names` into the whole run's files
  // --find RATIO=LO:HI --target RESULT=VALUE [--tolerance REL] [--refine]: the values of one
  // ratio in [find_low, find_high] at which a result meets the target, for every set.
  bool find = false;
  std::string find_ratio, target_result;
  double find_low = 0, find_high = 0, target = 0;
  double tolerance = 1e-6;
  bool refine = false;
  // --error-estimate (implies --tables): each set's results solved again at finer settings
  // and between neighbouring inputs, written to NAME.errors.csv.
  bool error_estimate = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> names;  // input, report, data, free surface, trace
};

/// Reads the leading options (-j N, --jobs N, --jobs=N, --sets A:B, --sets=A:B, --count-sets,
/// --check, --describe, --tables, --error-estimate, --join, --find, --target, --tolerance (each
/// also as
/// --OPTION=VALUE), --refine, -h, --help, /? on Windows, --version; "--" ends them); every later
/// argument is a file name, or with --join a part.
/// False with a one-line message in `error` when an option's value is malformed, or when a file
/// name not preceded by "--" is spelled exactly like an option, or is one of the first five and
/// starts with "-" (an unknown option; "-" alone is a name).
bool parse_options(const std::vector<std::string>& args, Options& options, std::string& error);

/// The text of --help.
std::string usage_text();

}  // namespace vantrel
