#include "run/options.h"

namespace vantrel {
namespace {

/// Input, report, data, free surface and trace; later arguments are ignored.
constexpr std::size_t kNamePositions = 5;

/// A positive decimal number of at most 18 digits, or -1.
long long parse_count(const std::string& text) {
  if (text.empty() || text.size() > 18) return -1;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value >= 1 ? value : -1;
}

bool parse_jobs(const std::string& option, const std::string& value, Options& options,
                std::string& error) {
  long long jobs = parse_count(value);
  if (jobs < 1 || jobs > 4096) {
    error = "vantrel: " + option + " expects a number of sets to solve at once, 1 to 4096 (" +
            option + " 4)";
    return false;
  }
  options.jobs = static_cast<int>(jobs);
  return true;
}

bool parse_sets(const std::string& option, const std::string& value, Options& options,
                std::string& error) {
  std::size_t colon = value.find(':');
  long long first = colon == std::string::npos ? -1 : parse_count(value.substr(0, colon));
  long long last = 0;
  if (first >= 1 && colon + 1 < value.size()) last = parse_count(value.substr(colon + 1));
  if (first < 1 || last < 0 || (last != 0 && last < first)) {
    error = "vantrel: " + option + " expects FIRST:LAST or FIRST: with 1 <= FIRST <= LAST (" +
            option + " 1:100)";
    return false;
  }
  options.first_set = first;
  options.last_set = last;
  return true;
}

/// True for every spelling that the option loop reads as an option.
bool spelled_like_option(const std::string& arg) {
  for (const char* option : {"--", "-j", "--jobs", "--sets", "--count-sets", "--check",
                             "--describe", "--tables", "--join", "--help", "-h", "--version"}) {
    if (arg == option) return true;
  }
#ifdef _WIN32
  if (arg == "/?") return true;
#endif
  return arg.rfind("--jobs=", 0) == 0 || arg.rfind("--sets=", 0) == 0;
}

}  // namespace

bool parse_options(const std::vector<std::string>& args, Options& options, std::string& error) {
  std::size_t i = 0;
  auto value_of = [&](const std::string& option, std::string& value) {
    if (i + 1 >= args.size()) {
      error = "vantrel: " + option + " needs a value (see vantrel --help)";
      return false;
    }
    value = args[++i];
    return true;
  };
  bool names_marked = false;  // "--" stood before the names
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string value;
    if (arg == "--") {
      ++i;
      names_marked = true;
      break;
    } else if (arg == "-j" || arg == "--jobs") {
      if (!value_of(arg, value) || !parse_jobs(arg, value, options, error)) return false;
    } else if (arg.rfind("--jobs=", 0) == 0) {
      if (!parse_jobs("--jobs", arg.substr(7), options, error)) return false;
    } else if (arg == "--sets") {
      if (!value_of(arg, value) || !parse_sets(arg, value, options, error)) return false;
    } else if (arg.rfind("--sets=", 0) == 0) {
      if (!parse_sets("--sets", arg.substr(7), options, error)) return false;
    } else if (arg == "--count-sets") {
      options.count_sets = true;
    } else if (arg == "--check") {
      options.check = true;
    } else if (arg == "--describe") {
      options.describe = true;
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
      break;
    }
  }
  options.names.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  if (options.join && options.names.empty()) {
    error =
        "vantrel: --join needs the parts of a split, in range order (vantrel --join part.1 "
        "part.2)";
    return false;
  }
  if (names_marked) return true;
  // "vantrel x.in --jobs 4" would write the report to a file "--jobs" and the data to "4",
  // and "vantrel x.in -j4" a report called "-j4".
  for (std::size_t position = 0; position < options.names.size(); ++position) {
    const std::string& name = options.names[position];
    if (spelled_like_option(name)) {
      error = "vantrel: " + name +
              " after a file name: options come before the names (-- makes it a name)";
      return false;
    }
    // "-" alone names a file, and what stands after the fifth name is ignored.
    if (name.size() > 1 && name[0] == '-' && (position < kNamePositions || options.join)) {
      error = "vantrel: " + name + ": unknown option (see vantrel --help; -- makes it a name)";
      return false;
    }
  }
  return true;
}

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
         "      --join PART...  join the parts of a split (directories of --sets runs with\n"
         "                      --tables, in range order) into the whole run's files, tables\n"
         "                      and record in the current directory\n"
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
