/*
 * Turns the argument list into an Options or into one line of error text. parse_options reads
 * options up to "--" or the first argument that it does not know, hands each value to a helper,
 * and takes the rest as names. The helpers return false with `error` set, and that ends the
 * parsing at once. Rules about which options go together wait for check_find at the end, so the
 * order of the options does not matter. A new option needs its branch in the loop, its spelling in
 * spelled_like_option and its lines in usage_text.
 */
#include "run/options.h"

#include <cmath>
#include <cstdlib>

#include "model/description.h"
#include "search/search.h"

namespace vantrel {
namespace {

/// Input, report, data, free surface and trace; later arguments are ignored.
constexpr std::size_t kNamePositions = 5;

/// A positive decimal number of at most 18 digits, or -1.
long long parse_count(const std::string& text) {
  // Eighteen nines still fit a long long, so the limit on length is what keeps the loop below from
  // overflowing.
  if (text.empty() || text.size() > 18) return -1;
  long long value = 0;
  for (char c : text) {
    // Signs, spaces and decimal points fail here as well. Leading zeros are accepted: "007" is 7.
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  // Zero counts as malformed, which leaves 0 free to mean an open end in parse_sets.
  return value >= 1 ? value : -1;
}

bool parse_jobs(const std::string& option, const std::string& value, Options& options,
                std::string& error) {
  long long jobs = parse_count(value);
  // The -1 of parse_count is below 1, so malformed text and a number out of range get the same
  // message.
  if (jobs < 1 || jobs > 4096) {
    error = "vantrel: " + option + " expects a number of sets to solve at once, 1 to 4096 (" +
            option + " 4)";
    return false;
  }
  options.jobs = static_cast<int>(jobs);
  return true;
}

// Stores 0 as the last set for an open range: "5:20" gives 5 and 20, "5:" gives 5 and 0.
bool parse_sets(const std::string& option, const std::string& value, Options& options,
                std::string& error) {
  std::size_t colon = value.find(':');
  long long first = colon == std::string::npos ? -1 : parse_count(value.substr(0, colon));
  long long last = 0;
  // Parsed only if something follows the colon, so `last` stays 0 for an open range, while a bad
  // or zero LAST, as in "5:0", becomes -1.
  if (first >= 1 && colon + 1 < value.size()) last = parse_count(value.substr(colon + 1));
  // A missing colon and an empty FIRST, as in ":20", both arrive as -1. "7:3" fails the last test,
  // and "3:3" passes as a range of one set.
  if (first < 1 || last < 0 || (last != 0 && last < first)) {
    error = "vantrel: " + option + " expects FIRST:LAST or FIRST: with 1 <= FIRST <= LAST (" +
            option + " 1:100)";
    return false;
  }
  options.first_set = first;
  options.last_set = last;
  return true;
}

/// A whole finite real in the reader's notation (strtod's), or false.
bool parse_real(const std::string& text, double& value) {
  // strtod skips leading blanks by itself, so they have to be turned down before it is called.
  if (text.empty() || text[0] == ' ' || text[0] == '\t') return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it cannot use, so "3x" leaves `end` short of the text's
  // end. isfinite turns down "inf" and "nan", and also "1e999", which overflows to infinity.
  return end == text.c_str() + text.size() && std::isfinite(value);
}

bool parse_find(const std::string& value, Options& options, std::string& error) {
  const std::size_t equals = value.find('=');
  // The colon is searched for from the equals sign on. In "L_h=3:300" they stand at 3 and 5, so LO
  // is the one character at 4 and HI starts at 6.
  const std::size_t colon = value.find(':', equals == std::string::npos ? 0 : equals);
  const RatioDescription* ratio =
      equals == std::string::npos ? nullptr : search_ratio(value.substr(0, equals));
  double low = 0, high = 0;
  // The tests run from left to right: a ratio that was found implies an equals sign, so the
  // positions are used only when both are valid.
  if (ratio == nullptr || colon == std::string::npos ||
      !parse_real(value.substr(equals + 1, colon - equals - 1), low) ||
      !parse_real(value.substr(colon + 1), high)) {
    error =
        "vantrel: --find expects RATIO=LO:HI, RATIO one of L_h B_h L1_L b_h h1_h and LO, HI "
        "numbers (--find L_h=3:300)";
    return false;
  }
  // Equal ends are refused too, since they leave no interval to search.
  if (!(low < high)) {
    error = "vantrel: --find " + value + ": LO must be below HI (--find L_h=3:300)";
    return false;
  }
  // b/h's upper bound depends on the set: each set's search says what it leaves out.
  const bool below = ratio->low_included ? high < ratio->low : high <= ratio->low;
  // An included bound keeps a range that only touches it: with an upper bound of 100, LO = 100
  // passes if the bound is included and is refused if it is not. When high_of is set, the upper
  // side is not tested here.
  const bool above =
      ratio->high_of == nullptr && (ratio->high_included ? low > ratio->high : low >= ratio->high);
  // Only a range with nothing inside the bounds is refused. One that overlaps them in part goes on
  // with LO and HI as given.
  if (below || above) {
    error = "vantrel: --find " + value + ": the range lies wholly outside the bounds of " +
            ratio->name + " (see vantrel --describe)";
    return false;
  }
  // Set only after every check has passed. If --find is given twice, the later one replaces the
  // earlier.
  options.find = true;
  options.find_ratio = ratio->name;
  options.find_low = low;
  options.find_high = high;
  return true;
}

bool parse_target(const std::string& value, Options& options, std::string& error) {
  const std::size_t equals = value.find('=');
  const ResultDescription* result =
      equals == std::string::npos ? nullptr : search_result(value.substr(0, equals));
  // A null result covers both a missing equals sign and an unknown name, and stops the test before
  // the position is used.
  if (result == nullptr || !parse_real(value.substr(equals + 1), options.target)) {
    error =
        "vantrel: --target expects RESULT=VALUE, RESULT one of qc_kh qci_kh hf_h qd_kh and "
        "VALUE a number (--target qc_kh=0.3)";
    return false;
  }
  // check_find takes an empty target_result to mean that --target was not given, so it is filled
  // in only on success.
  options.target_result = result->name;
  return true;
}

bool parse_tolerance(const std::string& value, Options& options, std::string& error) {
  // Both ends are allowed: 1e-12 and 0.1 pass, 0 and 0.2 do not.
  if (!parse_real(value, options.tolerance) || !(options.tolerance >= 1e-12) ||
      !(options.tolerance <= 0.1)) {
    error = "vantrel: --tolerance expects a relative tolerance, 1e-12 to 0.1 (--tolerance 1e-6)";
    return false;
  }
  return true;
}

/// What goes with --find and --error-estimate and what does not, once every option is read.
bool check_find(const Options& options, bool sets, bool find_options, std::string& error) {
  // Tested first, and with or without --find, so the later list for --find need not name
  // --error-estimate again.
  if (options.error_estimate) {
    const char* other = sets           ? "--sets"
                        : options.find ? "--find"
                        : options.join ? "--join"
                                       : nullptr;
    if (other != nullptr) {
      error = std::string("vantrel: --error-estimate estimates every set of one run; ") + other +
              " does not go with it";
      return false;
    }
  }
  // Without --find the answer depends on find_options alone. `error` is filled in exactly when
  // false is returned.
  if (!options.find) {
    if (find_options) error = "vantrel: --target, --tolerance and --refine go with --find";
    return !find_options;
  }
  // Picks the first clash in this order, so the message names one option even if several were
  // given.
  const char* other = sets                 ? "--sets"
                      : options.count_sets ? "--count-sets"
                      : options.check      ? "--check"
                      : options.join       ? "--join"
                                           : nullptr;
  if (other != nullptr) {
    error = std::string("vantrel: --find searches every set of one input; ") + other +
            " does not go with it";
    return false;
  }
  if (options.target_result.empty()) {
    error = "vantrel: --find needs --target RESULT=VALUE (--target qc_kh=0.3)";
    return false;
  }
  // No name at all is accepted here; only a second one is refused, because the find table needs no
  // names for the run's own outputs.
  if (options.names.size() > 1) {
    error = "vantrel: --find takes one input file; the find table is named after it";
    return false;
  }
  return true;
}

/// True for every spelling that the option loop reads as an option.
bool spelled_like_option(const std::string& arg) {
  // An option left out of this list would, after a file name, be reported as unknown instead of
  // misplaced.
  for (const char* option : {"--", "-j", "--jobs", "--sets", "--count-sets", "--check",
                             "--describe", "--tables", "--error-estimate", "--join", "--help", "-h",
                             "--version", "--find", "--target", "--tolerance", "--refine"}) {
    if (arg == option) return true;
  }
#ifdef _WIN32
  if (arg == "/?") return true;
#endif
  // The prefix has to stand at the very start of the argument. A form such as "-j4" is not
  // matched, and parse_options reports it as an unknown option.
  for (const char* option : {"--jobs=", "--sets=", "--find=", "--target=", "--tolerance="}) {
    if (arg.rfind(option, 0) == 0) return true;
  }
  return false;
}

}  // namespace

bool parse_options(const std::vector<std::string>& args, Options& options, std::string& error) {
  // Shared by the loop and value_of, which moves it onto an option's value so that the loop's own
  // increment then steps past both.
  std::size_t i = 0;
  auto value_of = [&](const std::string& option, std::string& value) {
    if (i + 1 >= args.size()) {
      error = "vantrel: " + option + " needs a value (see vantrel --help)";
      return false;
    }
    // The next argument is taken whatever it looks like: in "--jobs --check" the value is
    // "--check", which parse_jobs then refuses.
    value = args[++i];
    return true;
  };
  bool names_marked = false;  // "--" stood before the names
  bool sets = false, find_options = false;
  // --OPTION VALUE or --OPTION=VALUE.
  auto valued = [&](const std::string& arg, const char* option, std::string& value) {
    const std::string name(option);
    // An option without its value must still count as a match, or the chain of branches would go
    // on and take it for a name. value_of has set `error` by then, so callers test that before
    // they parse; the comma expression only makes the result true.
    if (arg == name) return value_of(arg, value) || (value = "\n", true);
    if (arg.rfind(name + "=", 0) != 0) return false;
    value = arg.substr(name.size() + 1);
    return true;
  };
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string value;
    if (arg == "--") {
      // Steps over the marker itself, which would otherwise become the first name.
      ++i;
      names_marked = true;
      break;
    } else if (arg == "-j" || arg == "--jobs") {
      if (!value_of(arg, value) || !parse_jobs(arg, value, options, error)) return false;
    } else if (arg.rfind("--jobs=", 0) == 0) {
      if (!parse_jobs("--jobs", arg.substr(7), options, error)) return false;
    } else if (arg == "--sets") {
      sets = true;
      if (!value_of(arg, value) || !parse_sets(arg, value, options, error)) return false;
    } else if (arg.rfind("--sets=", 0) == 0) {
      sets = true;
      if (!parse_sets("--sets", arg.substr(7), options, error)) return false;
    } else if (valued(arg, "--find", value)) {
      if (!error.empty() || !parse_find(value, options, error)) return false;
    } else if (valued(arg, "--target", value)) {
      find_options = true;
      if (!error.empty() || !parse_target(value, options, error)) return false;
    } else if (valued(arg, "--tolerance", value)) {
      find_options = true;
      if (!error.empty() || !parse_tolerance(value, options, error)) return false;
    } else if (arg == "--refine") {
      find_options = true;
      options.refine = true;
    } else if (arg == "--count-sets") {
      options.count_sets = true;
    } else if (arg == "--check") {
      options.check = true;
    } else if (arg == "--describe") {
      options.describe = true;
    } else if (arg == "--error-estimate") {
      options.error_estimate = true;
      options.tables = true;
    } else if (arg == "--tables") {
      options.tables = true;
    } else if (arg == "--join") {
      options.join = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
#ifdef _WIN32
    } else if (arg == "/?") {
      options.help = true;
#endif
    } else if (arg == "--version") {
      options.version = true;
    } else {
      // A misspelled option ends the loop as well: "--jbos" becomes the first name, and the check
      // of the names below reports it as unknown.
      break;
    }
  }
  // `i` is at most args.size() here, so the range is valid, and empty when only options were
  // given.
  options.names.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  if (options.join && options.names.empty()) {
    error =
        "vantrel: --join needs the parts of a split, in range order (vantrel --join part.1 "
        "part.2)";
    return false;
  }
  // After "--" the names are taken as they stand, leading dashes included, so the scan below is
  // skipped.
  if (names_marked) return check_find(options, sets, find_options, error);
  // "vantrel x.in --jobs 4" would write the report to a file "--jobs" and the data to "4",
  // and "vantrel x.in -j4" a report called "-j4".
  for (std::size_t position = 0; position < options.names.size(); ++position) {
    const std::string& name = options.names[position];
    // Applies at every position, even past the fifth, so a known option is reported rather than
    // ignored together with the surplus names.
    if (spelled_like_option(name)) {
      error = "vantrel: " + name +
              " after a file name: options come before the names (-- makes it a name)";
      return false;
    }
    // "-" alone names a file, and what stands after the fifth name is ignored.
    if (name.size() > 1 && name[0] == '-' && (position < kNamePositions || options.join)) {
      // Without --join, a sixth name such as "-x" passes, as its position is 5. With --join each
      // name is a part, so the test covers them all.
      error = "vantrel: " + name + ": unknown option (see vantrel --help; -- makes it a name)";
      return false;
    }
  }
  return check_find(options, sets, find_options, error);
}

// The limits, defaults and the names of ratios and results are written out by hand here, and the
// names again in the messages of parse_find and parse_target, so a change to any of them has to be
// made in each place.
std::string usage_text() {
  return "Usage: vantrel [OPTION]... [INPUT [REPORT [DATA [SURFACE [TRACE]]]]]\n"
         "Solves every input set of INPUT (default Vantrel.in) and writes the report (.out),\n"
         "data lines (.dat), free-surface tables (.fs) and trace (.trc) beside it; a missing\n"
         "name is derived from INPUT.\n"
         "\n"
         "  -j, --jobs N        solve up to N sets at once (default: one per hardware thread);\n"
         "                      every output is the same for every N\n"
         "      --sets A:B      solve only sets A to B (A: to the end) and write the part of\n"
         "                      each output that belongs to them; the parts of consecutive\n"
         "                      ranges, concatenated in order, are the whole run's files\n"
         "      --count-sets    print the number of accepted input sets and write no file\n"
         "      --check         read INPUT as a run does, solve nothing, write no file, and\n"
         "                      print each item read and each warning as a line of JSON\n"
         "      --describe      print the settings, the values of an input set with their\n"
         "                      bounds and the results as JSON\n"
         "      --tables        also write NAME.csv (a row per set, reals in full),\n"
         "                      NAME.surfaces.csv (the free-surface rows) and, last, the run\n"
         "                      record NAME.run.json; NAME is REPORT without its extension\n"
         "      --error-estimate\n"
         "                      --tables, and then solve each set again at finer settings\n"
         "                      and between neighbouring inputs: NAME.errors.csv has each\n"
         "                      result's estimated error and whether it jitters\n"
         "      --join PART...  join the parts of a split (directories of --sets runs with\n"
         "                      --tables, in range order) into the whole run's files, tables\n"
         "                      and record in the current directory\n"
         "      --find RATIO=LO:HI\n"
         "                      with --target RESULT=VALUE: for every set, each value of\n"
         "                      RATIO (L_h B_h L1_L b_h h1_h) in LO to HI at which RESULT\n"
         "                      (qc_kh qci_kh hf_h qd_kh) equals VALUE, the set's other\n"
         "                      ratios and settings fixed; writes NAME.find.csv, the\n"
         "                      samples NAME.samples.csv and the record NAME.run.json\n"
         "                      beside INPUT, not the run's files\n"
         "      --target RESULT=VALUE\n"
         "                      the result and value that --find looks for\n"
         "      --tolerance REL the relative tolerance of a root (default 1e-6)\n"
         "      --refine        search again at finer settings, up to four times, until\n"
         "                      every root is resolved\n"
         "  -h, --help          show this text\n"
         "      --version       show the version\n"
         "      --              end of options (for a file name that starts with -)\n"
         "\n"
         "Options come before the names. Exit status: 0 at the end of the input, 1 when a\n"
         "file cannot be opened or written, when the input is UTF-16 text or at a fatal\n"
         "numeric error, 2 for a malformed or unknown option or an option after a name.\n"
         "The manual (docs/command-line.md, man vantrel) describes the input format and\n"
         "every output file.\n";
}

}  // namespace vantrel
