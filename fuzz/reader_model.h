// A second reader of the input format, built from the format's items rather than from the
// program's reader, so that the reader fuzz target can find where the two part ways.
//
// The input format: items separated by white space (blank, tab, line feed, carriage return,
// vertical tab, form feed). The first character that is not white space names the item:
//   "/", ";" or "\"  a comment, to the end of its line;
//   "["              a setting line: "[", a keyword word that starts with the setting's letter,
//                    white space, then one value;
//   anything else    an input set of five reals, L/h B/h L1/L b/h h1/h, on any number of lines.
// A bad input set value rejects the set with a message and discards the rest of its line; a
// setting value that cannot be read ends the input. Discarding a line stops after 265 characters
// that are not a line feed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <utility>

#include "model/state.h"

namespace vantrel {

class ReaderModel {
 public:
  enum Result { set_ready, input_ended, trace_open_failed };

  ReaderModel(const std::string& text, bool trace_opens) : text_(text), trace_opens_(trace_opens) {}

  Settings settings;
  SetInputs record;
  std::string console;  // the rejection messages
  int trace_opens = 0;  // attempts to open the trace file
  bool trace_opened = false;

  Result next() {
    while (!stopped_) {
      skip_white();
      if (at_end()) break;
      switch (item_at(text_[at_])) {
        case Item::comment:
          discard_line();
          break;
        case Item::setting:
          ++at_;
          if (const SettingRule* rule = setting_named(at_end() ? '\0' : text_[at_])) {
            while (!at_end() && !white(text_[at_])) ++at_;  // the keyword word
            if (!apply(*rule)) return trace_open_failed;
            break;
          }
          // Not a setting after all: its line goes, and an input set is read from what follows,
          // whatever it is.
          discard_line();
          if (input_set()) return set_ready;
          break;
        case Item::input_set:
          if (input_set()) return set_ready;
          break;
      }
    }
    return input_ended;
  }

 private:
  enum class Item { comment, setting, input_set };

  static Item item_at(char c) {
    if (c == '/' || c == ';' || c == '\\') return Item::comment;
    return c == '[' ? Item::setting : Item::input_set;
  }

  static bool white(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  }
  static bool decimal(char c) { return c >= '0' && c <= '9'; }
  static int hex_value(char c) {
    if (decimal(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // The end of the text stands for the stream's end-of-file condition, which is only ever met
  // there; only a failed setting value stops reading before it.
  bool at_end() const { return at_ >= text_.size(); }
  void skip_white() {
    while (!at_end() && white(text_[at_])) ++at_;
  }
  void discard_line() {
    std::size_t taken = 0;
    while (taken < 265 && !at_end() && text_[at_] != '\n') ++at_, ++taken;
    if (!at_end() && text_[at_] == '\n') ++at_;
  }

  // Numbers. A number is the longest run of characters that can still grow into a well-formed
  // one; the run is taken whether or not it is well formed, and the read fails when it is not.
  // Each number is scanned by a small machine whose states say what has been seen so far.

  /// Takes characters while they continue the number; the state reached.
  template <class State>
  State scan(State s) {
    for (State t; !at_end() && (t = after(s, text_[at_])) != State::none; ++at_) s = t;
    return s;
  }
  std::size_t skip_white_at() {
    skip_white();
    return at_;
  }

  enum class Real { none, start, sign, whole, lone_point, fraction, e, e_sign, exponent };

  /// The state after `c`, or `none` when `c` cannot continue the number.
  static Real after(Real s, char c) {
    const bool d = decimal(c);
    const bool sign = c == '+' || c == '-';
    const bool e = c == 'e' || c == 'E';
    switch (s) {
      case Real::start:
        if (sign) return Real::sign;
        [[fallthrough]];
      case Real::sign:
        return d ? Real::whole : c == '.' ? Real::lone_point : Real::none;
      case Real::whole:
        return d ? Real::whole : c == '.' ? Real::fraction : e ? Real::e : Real::none;
      case Real::lone_point:
        return d ? Real::fraction : Real::none;
      case Real::fraction:
        return d ? Real::fraction : e ? Real::e : Real::none;
      case Real::e:
        if (sign) return Real::e_sign;
        [[fallthrough]];
      case Real::e_sign:
      case Real::exponent:
        return d ? Real::exponent : Real::none;
      case Real::none:
        break;
    }
    return Real::none;
  }

  bool read_real(double& value) {
    const std::size_t begin = skip_white_at();
    const Real s = scan(Real::start);
    value = 0;
    if (s != Real::whole && s != Real::fraction && s != Real::exponent) return false;
    // A well-formed run is plain decimal notation, which strtod reads the same way; beyond the
    // largest double it gives an infinity.
    value = std::strtod(text_.substr(begin, at_ - begin).c_str(), nullptr);
    return true;
  }

  enum class Integer { none, start, sign, zero, x, hex, octal, decimal };

  static Integer after(Integer s, char c) {
    switch (s) {
      case Integer::start:
        if (c == '+' || c == '-') return Integer::sign;
        [[fallthrough]];
      case Integer::sign:
        return c == '0' ? Integer::zero : decimal(c) ? Integer::decimal : Integer::none;
      case Integer::zero:
        if (c == 'x' || c == 'X') return Integer::x;
        [[fallthrough]];
      case Integer::octal:
        return c >= '0' && c <= '7' ? Integer::octal : Integer::none;
      case Integer::x:
      case Integer::hex:
        return hex_value(c) >= 0 ? Integer::hex : Integer::none;
      case Integer::decimal:
        return decimal(c) ? Integer::decimal : Integer::none;
      case Integer::none:
        break;
    }
    return Integer::none;
  }

  /// Beyond -32767..32767 the read fails and leaves the nearer limit; a run that is no integer
  /// leaves 0.
  bool read_integer(int& value) {
    const std::size_t begin = skip_white_at();
    const Integer s = scan(Integer::start);
    value = 0;
    if (s == Integer::start || s == Integer::sign || s == Integer::x) return false;
    const int base = s == Integer::hex ? 16 : s == Integer::decimal ? 10 : 8;
    std::size_t i = begin;
    const bool negative = text_[i] == '-';
    if (text_[i] == '+' || text_[i] == '-') ++i;
    if (base == 16) i += 2;
    long magnitude = 0;
    for (; i < at_; ++i) {
      magnitude = magnitude * base + hex_value(text_[i]);
      if (magnitude > 32767) {
        value = negative ? -32767 : 32767;
        return false;
      }
    }
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
  }

  // Setting lines: the letter (either case) picks the setting; reals are kept within
  // 1e-14..0.5 and three integers within their own limits, each without a message.

  struct SettingRule {
    char letter;
    double Settings::*real;
    int Settings::*integer;
    int low, high;  // low > high: stored as read
  };

  static const SettingRule* setting_named(char c) {
    static const std::array<SettingRule, 8> rules = {{
        {'A', &Settings::accuracy, nullptr, 0, 0},
        {'S', &Settings::seepage_accuracy, nullptr, 0, 0},
        {'I', nullptr, &Settings::max_main_iterations, 2, 10000},
        {'P', nullptr, &Settings::points, 4, 30000},
        {'N', nullptr, &Settings::surface_points, 2, 20000},
        {'T', nullptr, &Settings::trace, 1, 0},
        {'F', nullptr, &Settings::free_surface_output, 1, 0},
        {'W', nullptr, &Settings::no_drain_output, 1, 0},
    }};
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    for (const SettingRule& rule : rules)
      if (rule.letter == upper) return &rule;
    return nullptr;
  }

  /// False only when the value switches tracing on and the trace file cannot be opened.
  bool apply(const SettingRule& rule) {
    bool read = true;
    if (rule.real) {
      double& v = settings.*rule.real;
      read = read_real(v);
      if (v < 1e-14)
        v = 1e-14;
      else if (v > 0.5)
        v = 0.5;
    } else {
      int& v = settings.*rule.integer;
      read = read_integer(v);
      if (rule.low <= rule.high) {
        if (v < rule.low)
          v = rule.low;
        else if (v > rule.high)
          v = rule.high;
      }
    }
    // What a failed read stored still counts, but nothing after it is read.
    if (!read) stopped_ = true;
    if (rule.integer == &Settings::trace && settings.trace != 0 && !trace_opened) {
      ++trace_opens;
      if (!trace_opens_) return false;
      trace_opened = true;
    }
    return true;
  }

  // Input sets: each value read in turn and held to its bounds, the first bad one naming the set's
  // rejection. L1/h follows from an accepted L1/L, and b/h is bounded by L/h - L1/h.

  bool in_bounds(int field) const {
    const SetInputs& r = record;
    switch (field) {
      case 0:
        return r.L_h > 0 && r.L_h <= 1e20;
      case 1:
        return r.B_h > 0 && r.B_h <= 1e8;
      case 2:
        return r.L1_L > 0 && r.L1_L < 1;
      case 3:
        return r.b_h > 0 && r.b_h <= r.L_h - r.L1_h;
      default:
        return r.h1_h >= -100 && r.h1_h <= 100;
    }
  }

  bool input_set() {
    static const std::array<std::pair<const char*, double SetInputs::*>, 5> fields = {{
        {"L/h", &SetInputs::L_h},
        {"B/h", &SetInputs::B_h},
        {"L1/L", &SetInputs::L1_L},
        {"b/h", &SetInputs::b_h},
        {"h1/h", &SetInputs::h1_h},
    }};
    for (int i = 0; i < 5; ++i) {
      if (!read_real(record.*fields[i].second) || !in_bounds(i)) {
        console += std::string("Incorrect ") + fields[i].first + " Value. Ignoring this set\n";
        discard_line();
        return false;
      }
      if (i == 2) record.L1_h = record.L1_L * record.L_h;
    }
    return true;
  }

  const std::string& text_;
  const bool trace_opens_;
  std::size_t at_ = 0;
  bool stopped_ = false;  // a setting value could not be read
};

}  // namespace vantrel
