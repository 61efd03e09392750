// The documented layout of what one input set writes, checked on the texts themselves: labels,
// fixed rows, row counts, separators and numbers in the program's number format.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <string>

#include "fuzz_checks.h"
#include "model/state.h"
#include "streams/number_format.h"

namespace vantrel {

/// Reads a text from the front, one expected piece at a time.
class Layout {
 public:
  explicit Layout(const std::string& text) : text_(text) {}

  bool at_end() const { return pos_ == text_.size(); }

  /// Takes `piece` when the text continues with it.
  bool literal(const std::string& piece) {
    if (text_.compare(pos_, piece.size(), piece) != 0) return false;
    pos_ += piece.size();
    return true;
  }

  /// Takes a real written with `precision` digits: nan, inf, or positional or exponent form
  /// with at most that many significant digits, which reads back to the same text.
  bool real(int precision) {
    std::size_t end = pos_;
    while (end < text_.size() &&
           std::string("0123456789.-+einaf").find(text_[end]) != std::string::npos) {
      ++end;
    }
    const std::string number = text_.substr(pos_, end - pos_);
    if (number.empty()) return false;
    if (number == "nan" || number == "inf" || number == "-inf") {
      pos_ = end;
      return true;
    }
    char* stop = nullptr;
    const double value = std::strtod(number.c_str(), &stop);
    if (stop != number.c_str() + number.size()) return false;
    if (format_real(value, precision) != number) return false;
    pos_ = end;
    return true;
  }

  bool integer(long long value) { return literal(std::to_string(value)); }

  /// Takes a table row: a line feed and two reals between the column separator.
  bool row() {
    const std::size_t start = pos_;
    if (literal("\n") && real(6) && literal("   ") && real(6)) return true;
    pos_ = start;
    return false;
  }

  /// Takes up to `count` rows; returns how many stood there.
  int rows(int count) {
    int taken = 0;
    while (taken < count && row()) ++taken;
    return taken;
  }

  /// Takes the rest of a line of reals with the separator before each, `count` of them.
  bool reals(int count, int precision) {
    for (int i = 0; i < count; ++i) {
      if (!literal("   ") || !real(precision)) return false;
    }
    return true;
  }

 private:
  const std::string& text_;
  std::size_t pos_ = 0;
};

/// What one set wrote to each stream, the settings it was solved with and how it ended.
struct SetTexts {
  long long number;
  const Settings& settings;
  const SetInputs& inputs;
  const SetResult& record;
  std::string console, report, data, surface, trace;
};

/// Takes the solver's messages on standard error, as many as stand there; `failure` tells
/// whether one of them ends a set.
inline void solver_messages(Layout& text, int max_main_iterations, bool& failure) {
  const std::string limit = std::to_string(max_main_iterations);
  const std::string messages[] = {
      "\t\t\nWARNING: Value of denomintor in function Integrate is very less.\n"
      "This may introduce unexpected error in the results...\n",
      "\t\t\nERROR: Value of denominator in function Integrate is now below 1.0e-100...\n"
      "Can't continue further.\n",
      "\t\t\nError: 50 Iterations in function Iterations already performed\n"
      "Discountinuing this set...\n",
      "\t\t\nError: " + limit +
          " Iterations in function Iterations already performed\nDiscountinuing this set...\n",
      "\t\t\nERROR: " + limit +
          " Main Iterations are already done...\nDiscountinuing this set...\n",
  };
  failure = false;
  for (bool more = true; more;) {
    more = false;
    for (int i = 0; i < 5 && !more; ++i) {
      if (text.literal(messages[i])) {
        more = true;
        failure = failure || i > 0;  // all but the warning
      }
    }
  }
}

/// The free-surface tables of a solved set in the report and the free-surface file; a failure
/// at a table point ends both at the same row.
inline void check_profiles(Layout& report, Layout& surface, const SetTexts& set, bool& failed) {
  const int n = set.settings.surface_points - 1;
  require(report.literal("\nFree Surface CDE...\n   xd/L1     yd/h1\n0.0   0.0"), "CDE header");
  require(surface.literal("\n\nSet No. ") && surface.integer(set.number) &&
              surface.literal("\nx/L     (1-y/h)\n0.0   1.0"),
          "profile header");
  const int cde = report.rows(n);
  require(surface.rows(n) == cde, "CDE rows in both files");
  failed = cde < n;
  if (failed) return;
  const bool level = set.inputs.h1_h == 1.0;
  require(report.literal(std::string("\n1.0   1.0\n\nFree Surface GHI...\n   xh/L2   yh/") +
                         (level ? "h" : "(h-h1)") + "\n0.0   0.0"),
          "GHI header");
  require(surface.rows(2) == 2, "the drain's two rows");
  const int ghi = report.rows(n);
  require(surface.rows(n) == ghi, "GHI rows in both files");
  failed = ghi < n;
  if (failed) return;
  require(report.literal("\n1.0   1.0\n"), "GHI end");
  require(surface.literal("\n1.0   0.0\n\n"), "profile end");
}

inline void check_comparison(Layout& report, Layout& surface, const SetTexts& set) {
  const int n = set.settings.surface_points - 1;
  require(
      report.literal("\nCorresponding values without intermediate drain...\nqc/kh = ") &&
          report.real(6) &&
          report.literal("\nFree Surface without intermediate drain...\n   x/L     y/h\n0.0   0.0"),
      "comparison header");
  require(surface.literal("\nFree Surf. W/o Int. drain...\nx/L     1-y/h\n0.0   1.0"),
          "comparison table header");
  require(report.rows(n) == n && surface.rows(n) == n, "comparison rows");
  require(report.literal("\n1.0   1.0") && surface.literal("\n1.0   0.0"), "comparison end");
}

/// Everything one set wrote follows the documented layout, and the outcome shows alike in the
/// console, the report, the data line and the tables.
inline void check_set_layout(const SetTexts& set) {
  const Settings& s = set.settings;
  Layout console(set.console), report(set.report), data(set.data), surface(set.surface);

  require(report.literal("\n\n*****\nInput set no. ") && report.integer(set.number),
          "report banner");
  const bool solve_failed = report.literal("\nThere was error in this set...");
  const char* labels[] = {"L/h", "B/h", "L1/L", "L1/h", "b/h", "h1/h", "Accuracy"};
  for (const char* label : labels) {
    require(report.literal(std::string("\n") + label + " = ") && report.real(6), label);
  }
  require(
      report.literal("\nPoints = ") && report.integer(s.points) &&
          report.literal("\nSeepage Accuracy = ") && report.real(6) &&
          report.literal("\nMain Iterations = ") && report.integer(set.record.main_iterations) &&
          report.literal("\nMax. Main Iterations = ") && report.integer(s.max_main_iterations) &&
          report.literal(s.trace != 0 ? "\nTrace is = on" : "\nTrace is = off"),
      "report settings");
  for (const char* label : {"tc", "tg", "ti", "tf"}) {
    require(report.literal(std::string("\n") + label + " = ") && report.real(6), label);
  }
  const double tf = set.record.tf;
  if (tf < 1) require(report.literal("\nPoint F lies between C & E."), "F on CE");
  if (!(tf < 1) && tf > set.record.tg)
    require(report.literal("\nPoint F lies between G & I."), "F on GI");
  for (int i = 1; i <= 10; ++i) {
    require(report.literal("\nI" + std::to_string(i) + " = ") && report.real(6), "integral");
  }
  require(report.literal("\nqc/kh = ") && report.real(6) &&
              report.literal(tf < 1 ? "\nhf/h = " : "\nqci/kh = ") && report.real(6) &&
              report.literal("\nqd/kh = ") && report.real(6) && report.literal("\n"),
          "report results");

  require(data.integer(set.number) && data.reals(9, 6), "data line");
  if (solve_failed) require(data.literal("  Error..."), "data line of a failed set");
  require(data.literal("\n") && data.at_end(), "one data line");

  bool profile_failed = false;
  if (!solve_failed && s.free_surface_output != 0)
    check_profiles(report, surface, set, profile_failed);
  if (!solve_failed && !profile_failed && s.no_drain_output != 0)
    check_comparison(report, surface, set);
  require(report.at_end() && surface.at_end(), "nothing else in the report and the tables");

  require(console.literal("For Input Set No. ") && console.integer(set.number) &&
              console.literal(" ..."),
          "console banner");
  bool failure_message = false;
  solver_messages(console, s.max_main_iterations, failure_message);
  const bool saved = console.literal(" saved\n");
  require(console.at_end(), "only the solver's messages on the console");
  // A profile that fails ends the set as a failed main iteration does: no comparison, no " saved".
  require(saved == (set.record.set_error == 0 && !profile_failed),
          "saved exactly when the set succeeded");
  require(failure_message == (solve_failed || profile_failed), "a failure has its message");

  if (s.trace != 0) {
    Layout trace(set.trace);
    require(trace.literal("\n**********\nTracing on for input set no. ") &&
                trace.integer(set.number) && trace.literal("\n"),
            "trace banner");
    int pass = 1;
    for (; trace.integer(pass); ++pass)
      require(trace.reals(12, 15) && trace.literal("\n"), "trace line");
    require(trace.at_end(), "only trace lines");
    const int lines = pass - 1;
    const int passes = set.record.main_iterations;
    require(lines == passes || (solve_failed && lines == passes - 1), "a trace line per pass");
  }
}

}  // namespace vantrel
