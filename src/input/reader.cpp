#include "input/reader.h"

#include <cstdio>
#include <cstdlib>

namespace vantrel {
namespace {

constexpr int end = InputFile::end;
constexpr int kSkipLimit = 265;
// Significant digits kept for conversion; more never change the nearest double once a sticky
// digit stands for the rest.
constexpr int kMaxDigits = 800;
// The decimal exponent sums the digits before the point, the zeros after it and the written
// exponent, saturating here: no input is long enough for the count of its digits to come near,
// so a saturated sum is far outside every double whatever the other terms are.
constexpr long long kExponentLimit = 1000000000000000000;
// Beyond this the kept digits give an infinity or zero; the text for strtod stays short.
constexpr long long kPrintedExponentLimit = 100000;

bool is_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool is_digit(int c) {
  return c >= '0' && c <= '9';
}
bool is_comment(int c) {
  return c == '/' || c == ';' || c == '\\';
}

/// Skips white space; false when the input has no further character.
bool skip_space(InputFile& in) {
  for (;;) {
    int c = in.peek();
    if (c == end) return false;
    if (!is_space(c)) return true;
    in.take();
  }
}

long long saturating_sum(long long a, long long b) {
  const long long sum = a + b;  // both within the limit, so no overflow
  return sum > kExponentLimit ? kExponentLimit : (sum < -kExponentLimit ? -kExponentLimit : sum);
}

/// Digits of a real as 0.d1d2...dn times ten to `exponent`, with leading zeros dropped.
struct Mantissa {
  char digits[kMaxDigits + 2];
  int count = 0;
  bool sticky = false;  // a nonzero digit beyond kMaxDigits was dropped
  long long exponent = 0;

  void add(int c, bool before_point) {
    int d = c - '0';
    if (count == 0 && d == 0) {
      if (!before_point) exponent = saturating_sum(exponent, -1);
      return;
    }
    if (count < kMaxDigits) {
      digits[count++] = static_cast<char>(c);
    } else if (d != 0) {
      sticky = true;
    }
    if (before_point) exponent = saturating_sum(exponent, 1);
  }
  void shift(long long by) { exponent = saturating_sum(exponent, by); }
  double value(bool negative) const {
    if (count == 0) return negative ? -0.0 : 0.0;
    char text[kMaxDigits + 40];
    int len = 0;
    if (negative) text[len++] = '-';
    text[len++] = '0';
    text[len++] = '.';
    for (int i = 0; i < count; ++i) text[len++] = digits[i];
    if (sticky) text[len++] = '1';
    const long long printed = exponent > kPrintedExponentLimit    ? kPrintedExponentLimit
                              : exponent < -kPrintedExponentLimit ? -kPrintedExponentLimit
                                                                  : exponent;
    std::snprintf(text + len, sizeof text - static_cast<std::size_t>(len), "e%lld", printed);
    return std::strtod(text, nullptr);
  }
};

bool fail(InputFile& in) {
  in.set_failed();
  return false;
}

/// Applies a setting line's value; returns false when the trace file was needed and not opened.
bool read_setting(int letter, Settings& settings, InputFile& in, TraceSwitch& trace) {
  auto clamp_real = [](double& v) {
    if (v < 1e-14) {
      v = 1e-14;
    } else if (v > 0.5) {
      v = 0.5;
    }
  };
  auto clamp_int = [](int& v, int low, int high) {
    if (v < low) {
      v = low;
    } else if (v > high) {
      v = high;
    }
  };
  switch (letter) {
    case 'A':
      read_real(in, settings.accuracy);
      clamp_real(settings.accuracy);
      break;
    case 'S':
      read_real(in, settings.seepage_accuracy);
      clamp_real(settings.seepage_accuracy);
      break;
    case 'I':
      read_integer(in, settings.max_main_iterations);
      clamp_int(settings.max_main_iterations, 2, 10000);
      break;
    case 'P':
      read_integer(in, settings.points);
      clamp_int(settings.points, 4, 30000);
      break;
    case 'N':
      read_integer(in, settings.surface_points);
      clamp_int(settings.surface_points, 2, 20000);
      break;
    case 'T':
      read_integer(in, settings.trace);
      if (settings.trace != 0 && !trace.trace_opened()) return trace.open_trace_file();
      break;
    case 'F':
      read_integer(in, settings.free_surface_output);
      break;
    case 'W':
      read_integer(in, settings.no_drain_output);
      break;
  }
  return true;
}

int setting_letter(int c) {
  if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  switch (c) {
    case 'A':
    case 'S':
    case 'I':
    case 'P':
    case 'N':
    case 'T':
    case 'F':
    case 'W':
      return c;
    default:
      return 0;
  }
}

/// skip_line, keeping what it takes before the line feed in `kept` (room for kSkipLimit) when
/// that is not null; returns how much it kept.
int skip_line(InputFile& in, char* kept) {
  int taken = 0;
  while (taken < kSkipLimit) {
    int c = in.peek();
    if (c == end) break;
    in.take();
    if (c == '\n') break;
    if (kept != nullptr) kept[taken] = static_cast<char>(c);
    ++taken;
  }
  return taken;
}

/// The settings and sets that the text of a comment holds after its first carriage return
/// that no line feed follows, read as they would be if that carriage return ended the line;
/// comments among them take nothing and are not counted. An item cut off counts.
int items_after_carriage_return(const char* text, int size) {
  int at = 0;
  while (at + 1 < size && !(text[at] == '\r' && text[at + 1] != '\n')) ++at;
  ++at;
  int items = 0;
  int values_left = 0;  // of the set or setting being read
  auto skip_word = [&] {
    while (at < size && !is_space(text[at])) ++at;
  };
  while (at < size) {
    if (is_space(text[at])) {
      ++at;
      continue;
    }
    if (values_left == 0) {
      if (is_comment(text[at])) {
        while (at < size && text[at] != '\r') ++at;
        continue;
      }
      ++items;
      values_left = text[at] == '[' ? 2 : 5;  // a setting's word and value, or five numbers
    }
    skip_word();
    --values_left;
  }
  return items;
}

/// Discards a comment as skip_line does; returns the items it took past a carriage return.
int skip_comment(InputFile& in) {
  char kept[kSkipLimit];
  return items_after_carriage_return(kept, skip_line(in, kept));
}

/// Reads the five values of an input set into `record`; false when the set was rejected.
bool read_input_set(SetInputs& record, InputFile& in, TextStream& out) {
  auto reject = [&](const char* label) {
    // A set cut off by a read error is not a bad set: the input just ends before it.
    if (in.read_error() != 0) return false;
    in.clear();
    out << "Incorrect " << label << " Value. Ignoring this set\n";
    out.flush();
    skip_line(in);
    return false;
  };
  if (!read_real(in, record.L_h) || !(record.L_h > 0 && record.L_h <= 1e20)) return reject("L/h");
  if (!read_real(in, record.B_h) || !(record.B_h > 0 && record.B_h <= 1e8)) return reject("B/h");
  if (!read_real(in, record.L1_L) || !(record.L1_L > 0 && record.L1_L < 1)) return reject("L1/L");
  record.L1_h = record.L1_L * record.L_h;
  if (!read_real(in, record.b_h) || !(record.b_h > 0 && record.b_h <= record.L_h - record.L1_h)) {
    return reject("b/h");
  }
  if (!read_real(in, record.h1_h) || !(record.h1_h >= -100 && record.h1_h <= 100)) {
    return reject("h1/h");
  }
  return true;
}

}  // namespace

void skip_line(InputFile& in) {
  skip_line(in, nullptr);
}

bool read_real(InputFile& in, double& value) {
  value = 0;
  if (!skip_space(in)) return fail(in);
  int c = in.peek();
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    in.take();
    c = in.peek();
  }
  Mantissa mantissa;
  bool any_digit = false;
  for (; is_digit(c); c = in.peek()) {
    any_digit = true;
    mantissa.add(c, true);
    in.take();
  }
  if (c == '.') {
    in.take();
    for (c = in.peek(); is_digit(c); c = in.peek()) {
      any_digit = true;
      mantissa.add(c, false);
      in.take();
    }
  }
  if (!any_digit) return fail(in);
  if (c == 'e' || c == 'E') {
    in.take();
    c = in.peek();
    bool exponent_negative = false;
    if (c == '+' || c == '-') {
      exponent_negative = c == '-';
      in.take();
      c = in.peek();
    }
    bool exponent_digit = false;
    long long exponent = 0;
    for (; is_digit(c); c = in.peek()) {
      exponent_digit = true;
      const int d = c - '0';
      exponent = exponent <= (kExponentLimit - d) / 10 ? exponent * 10 + d : kExponentLimit;
      in.take();
    }
    if (!exponent_digit) return fail(in);
    mantissa.shift(exponent_negative ? -exponent : exponent);
  }
  value = mantissa.value(negative);
  return true;
}

bool read_integer(InputFile& in, int& value) {
  value = 0;
  if (!skip_space(in)) return fail(in);
  int c = in.peek();
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    in.take();
    c = in.peek();
  }
  int base = 10;
  bool any_digit = false;
  if (c == '0') {
    in.take();
    c = in.peek();
    if (c == 'x' || c == 'X') {
      in.take();
      c = in.peek();
      base = 16;
    } else {
      any_digit = true;
      base = 8;
    }
  }
  long long magnitude = 0;
  for (;; c = in.peek()) {
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      break;
    }
    if (d >= base) break;
    any_digit = true;
    magnitude = magnitude * base + d;
    if (magnitude > 32767) magnitude = 32768;  // stays beyond the limit without overflowing
    in.take();
  }
  if (!any_digit) return fail(in);
  if (magnitude > 32767) {
    value = negative ? -32767 : 32767;
    return fail(in);
  }
  value = static_cast<int>(negative ? -magnitude : magnitude);
  return true;
}

ReadResult next_input_set(Settings& settings, SetInputs& record, InputFile& in, TextStream& out,
                          TraceSwitch& trace) {
  for (;;) {
    if (in.eof()) return ReadResult::input_ended;
    skip_space(in);
    int c = in.peek();
    if (c == end) return ReadResult::input_ended;
    if (is_comment(c)) {
      // With carriage returns alone for line ends a comment would take the items after it.
      const long long line = in.line();
      if (const int items = skip_comment(in)) {
        in.warn({InputWarning::comment_runs_on, line, items});
      }
      continue;
    }
    if (c == '[') {
      const long long line = in.line();
      in.take();
      int letter = setting_letter(in.peek());
      if (letter != 0) {
        for (c = in.peek(); c != end && !is_space(c); c = in.peek()) in.take();
        if (!read_setting(letter, settings, in, trace)) return ReadResult::trace_open_failed;
        // The reading ends here; nothing after the line is read.
        if (in.failed() && in.read_error() == 0) {
          in.warn({InputWarning::setting_unreadable, line, letter});
        }
        continue;
      }
      // An unrecognised setting line is dropped and what follows is read as an input set.
      skip_line(in);
    }
    if (read_input_set(record, in, out)) {
      // A set whose last number reached a read error may go on in what could not be read.
      if (in.read_error() != 0) return ReadResult::input_ended;
      return ReadResult::set_ready;
    }
  }
}

}  // namespace vantrel
