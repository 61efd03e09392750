// A second reader of the input format, written from its description rather than from the
// program's reader: a position in a string for the input, the C library's strtod for reals.
// The reader fuzz target runs both on the same bytes and compares what they accept.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <string>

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
    for (;;) {
      if (eof_) return input_ended;
      skip_space();
      const int c = peek();
      if (c == kEnd) return input_ended;
      if (c == '/' || c == ';' || c == '\\') {
        skip_line();
        continue;
      }
      if (c == '[') {
        take();
        const int letter = upper(peek());
        if (is_setting(letter)) {
          while (peek() != kEnd && !is_space(peek())) take();
          if (!setting(letter)) return trace_open_failed;
          continue;
        }
        skip_line();
      }
      if (input_set()) return set_ready;
    }
  }

 private:
  static constexpr int kEnd = -1;

  static bool is_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  }
  static bool is_digit(int c) { return c >= '0' && c <= '9'; }
  static int upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
  static bool is_setting(int c) {
    return c != kEnd && c != 0 &&
           std::string("ASIPNTFW").find(static_cast<char>(c)) != std::string::npos;
  }

  int peek() {
    if (failed_) return kEnd;
    if (pos_ == text_.size()) {
      eof_ = true;
      return kEnd;
    }
    return static_cast<unsigned char>(text_[pos_]);
  }
  void take() { ++pos_; }
  void skip_space() {
    while (is_space(peek())) take();
  }
  void skip_line() {
    for (int taken = 0; taken < 265; ++taken) {
      const int c = peek();
      if (c == kEnd) return;
      take();
      if (c == '\n') return;
    }
  }
  bool fail() {
    failed_ = true;
    return false;
  }
  void take_digits(int& count) {
    for (; is_digit(peek()); take()) ++count;
  }

  /// Sign, digits with at most one point, and an exponent of e, sign and digits; what could
  /// continue the number is taken also when the number turns out malformed.
  bool real(double& value) {
    value = 0;
    skip_space();
    if (peek() == kEnd) return fail();
    const std::size_t start = pos_;
    if (peek() == '+' || peek() == '-') take();
    int digits = 0;
    take_digits(digits);
    if (peek() == '.') {
      take();
      take_digits(digits);
    }
    if (digits == 0) return fail();
    if (peek() == 'e' || peek() == 'E') {
      take();
      if (peek() == '+' || peek() == '-') take();
      int exponent_digits = 0;
      take_digits(exponent_digits);
      if (exponent_digits == 0) return fail();
    }
    value = std::strtod(text_.substr(start, pos_ - start).c_str(), nullptr);
    return true;
  }

  /// Sign, then 0x and hexadecimal digits, 0 and octal digits, or decimal digits; beyond
  /// -32767..32767 the read fails and leaves the nearer limit.
  bool integer(int& value) {
    value = 0;
    skip_space();
    if (peek() == kEnd) return fail();
    bool negative = false;
    if (peek() == '+' || peek() == '-') {
      negative = peek() == '-';
      take();
    }
    int base = 10;
    bool digit = false;
    if (peek() == '0') {
      take();
      if (peek() == 'x' || peek() == 'X') {
        take();
        base = 16;
      } else {
        base = 8;
        digit = true;
      }
    }
    long magnitude = 0;
    for (;;) {
      const int c = peek();
      const int d = is_digit(c)                            ? c - '0'
                    : (upper(c) >= 'A' && upper(c) <= 'F') ? upper(c) - 'A' + 10
                                                           : 99;
      if (d >= base) break;
      take();
      digit = true;
      if (magnitude <= 32767) magnitude = magnitude * base + d;
    }
    if (!digit) return fail();
    if (magnitude > 32767) {
      value = negative ? -32767 : 32767;
      return fail();
    }
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
  }

  static void clamp(double& v) { v = v < 1e-14 ? 1e-14 : (v > 0.5 ? 0.5 : v); }
  static void clamp(int& v, int low, int high) { v = v < low ? low : (v > high ? high : v); }

  bool setting(int letter) {
    Settings& s = settings;
    switch (letter) {
      case 'A':
        real(s.accuracy);
        clamp(s.accuracy);
        break;
      case 'S':
        real(s.seepage_accuracy);
        clamp(s.seepage_accuracy);
        break;
      case 'I':
        integer(s.max_main_iterations);
        clamp(s.max_main_iterations, 2, 10000);
        break;
      case 'P':
        integer(s.points);
        clamp(s.points, 4, 30000);
        break;
      case 'N':
        integer(s.surface_points);
        clamp(s.surface_points, 2, 20000);
        break;
      case 'T':
        integer(s.trace);
        if (s.trace != 0 && !trace_opened) {
          ++trace_opens;
          if (!trace_opens_) return false;
          trace_opened = true;
        }
        break;
      case 'F':
        integer(s.free_surface_output);
        break;
      case 'W':
        integer(s.no_drain_output);
        break;
    }
    return true;
  }

  bool reject(const char* label) {
    eof_ = failed_ = false;
    console += std::string("Incorrect ") + label + " Value. Ignoring this set\n";
    skip_line();
    return false;
  }

  bool input_set() {
    SetInputs& r = record;
    if (!real(r.L_h) || !(r.L_h > 0 && r.L_h <= 1e20)) return reject("L/h");
    if (!real(r.B_h) || !(r.B_h > 0 && r.B_h <= 1e8)) return reject("B/h");
    if (!real(r.L1_L) || !(r.L1_L > 0 && r.L1_L < 1)) return reject("L1/L");
    r.L1_h = r.L1_L * r.L_h;
    if (!real(r.b_h) || !(r.b_h > 0 && r.b_h <= r.L_h - r.L1_h)) return reject("b/h");
    if (!real(r.h1_h) || !(r.h1_h >= -100 && r.h1_h <= 100)) return reject("h1/h");
    return true;
  }

  const std::string& text_;
  const bool trace_opens_;
  std::size_t pos_ = 0;
  bool eof_ = false;
  bool failed_ = false;
};

}  // namespace vantrel
