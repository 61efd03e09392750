#include "input/reader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "model/description.h"
#include "model/messages.h"
#include "streams/short_decimal.h"
#include "streams/shortest_real.h"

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
    // Most decks' numbers are short: read by arithmetic, the same double as strtod's.
    if (!sticky && count <= 16) {
      std::uint64_t integer = 0;
      for (int i = 0; i < count; ++i) {
        integer = integer * 10 + static_cast<unsigned>(digits[i] - '0');
      }
      double near;
      if (short_decimal(integer, exponent - count, near)) return negative ? -near : near;
    }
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

/// The text of a number as the reader took it, for a warning.
std::string number_text(double value) {
  return shortest_real(value);
}
std::string number_text(int value) {
  return std::to_string(value);
}

/// Warns when a number just read is followed at once by a comment character or a comma: 1/2
/// is read as 1 and a comment, 0,25 as 0 and an item that begins with the comma.
template <class T>
void warn_if_glued(InputFile& in, T value, ReaderEvents& events) {
  const int c = in.peek();  // the character that ended the number: looked at already
  if (!is_comment(c) && c != ',') return;
  const std::string number = number_text(value);
  if (c == ',') {
    events.on_warning(in.line(), ReaderWarning::comma_after_number,
                      "a comma right after the number " + number + ": the number is " + number +
                          ", and the comma begins the next item; write decimals with a point");
  } else {
    events.on_warning(in.line(), ReaderWarning::comment_after_number,
                      std::string("'") + static_cast<char>(c) + "' right after the number " +
                          number + " begins a comment: the number is " + number +
                          ", and the rest of the line is not read");
  }
}

/// Applies a setting line's value; returns false when the trace file was needed and not opened.
bool read_setting(const SettingDescription& setting, long long line, Settings& settings,
                  InputFile& in, TraceSwitch& trace, ReaderEvents& events) {
  bool clamped;
  if (setting.kind == ValueKind::real) {
    double& value = settings.*setting.real;
    if (read_real(in, value)) warn_if_glued(in, value, events);
    clamped = setting.apply_bounds(value);
  } else {
    int& value = settings.*setting.integer;
    if (read_integer(in, value)) warn_if_glued(in, value, events);
    clamped = setting.apply_bounds(value);
  }
  events.on_setting(line, setting, settings, clamped);
  if (setting.integer == &Settings::trace && settings.trace != 0 && !trace.trace_opened()) {
    return trace.open_trace_file();
  }
  return true;
}

/// The setting of a letter in either case, or null.
const SettingDescription* setting_letter(int c) {
  if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  return setting_of_letter(c);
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

/// Takes a setting line's word, the letter and what follows it up to white space; warns when
/// it holds a digit, as a value written against the letter does ([P600).
void take_setting_word(InputFile& in, long long line, ReaderEvents& events) {
  std::string word = "[";
  bool digit = false;
  for (int c = in.peek(); c != end && !is_space(c); c = in.peek()) {
    digit = digit || is_digit(c);
    if (word.size() < 40) word += static_cast<char>(c);
    in.take();
  }
  if (!digit) return;
  events.on_warning(line, ReaderWarning::value_in_setting_word,
                    "the setting word " + word +
                        " holds digits: a value must stand apart from "
                        "the word, so the next number is taken as the value");
}

/// Warns of a "[" that no setting letter follows.
void warn_unknown_setting(int c, long long line, ReaderEvents& events) {
  const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  const std::string what =
      letter ? std::string("unknown setting letter '") + static_cast<char>(c) + "'"
             : std::string("no setting letter right after '['");
  events.on_warning(line, ReaderWarning::unknown_setting,
                    what +
                        ": the rest of the line is skipped, and the next item is read as an "
                        "input set");
}

/// A warning that the run tells at its end (tell_input_end), and that `events` sees at once.
void warn(InputFile& in, const InputWarning& warning, ReaderWarning kind, ReaderEvents& events) {
  in.warn(warning);
  events.on_warning(warning.line, kind, warning.text());
}

/// Reads the five values of an input set into `record`; false when the set was rejected.
/// `line` is that of its first number.
bool read_input_set(SetInputs& record, InputFile& in, TextStream& out, ReaderEvents& events,
                    long long& line) {
  skip_space(in);
  line = in.line();
  auto reject = [&](const RatioDescription& ratio) {
    // A set cut off by a read error is not a bad set: the input just ends before it.
    if (in.read_error() != 0) return false;
    in.clear();
    const std::string message =
        std::string(messages::kIncorrect) + ratio.label + messages::kIgnoringSet;
    out << message << "\n";
    out.flush();
    events.on_rejected(line, ratio, message);
    skip_line(in);
    return false;
  };
  const DerivedDescription& L1_h = derived_descriptions[0];
  for (const RatioDescription& ratio : ratio_descriptions) {
    double& value = record.*ratio.field;
    if (!read_real(in, value)) return reject(ratio);
    warn_if_glued(in, value, events);
    if (!ratio.accepts(value, record)) return reject(ratio);
    // b/h's bound needs L1/h at once.
    if (ratio.field == L1_h.computed_after) record.*L1_h.field = L1_h.compute(record);
  }
  return true;
}

}  // namespace

void skip_line(InputFile& in) {
  skip_line(in, nullptr);
}

namespace {

/// Takes a leading sign at `c`, the next character, leaving `c` at the one after; true for '-'.
bool take_sign(InputFile& in, int& c) {
  if (c != '+' && c != '-') return false;
  const bool negative = c == '-';
  in.take();
  c = in.peek();
  return negative;
}

}  // namespace

bool read_real(InputFile& in, double& value) {
  value = 0;
  if (!skip_space(in)) return fail(in);
  int c = in.peek();
  const bool negative = take_sign(in, c);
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
    const bool exponent_negative = take_sign(in, c);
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
  const bool negative = take_sign(in, c);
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
    if (magnitude > kIntegerLimit) magnitude = kIntegerLimit + 1;  // beyond, without overflow
    in.take();
  }
  if (!any_digit) return fail(in);
  if (magnitude > kIntegerLimit) {
    value = negative ? -kIntegerLimit : kIntegerLimit;
    return fail(in);
  }
  value = static_cast<int>(negative ? -magnitude : magnitude);
  return true;
}

ReadResult next_input_set(Settings& settings, SetInputs& record, InputFile& in, TextStream& out,
                          TraceSwitch& trace, ReaderEvents& events) {
  for (;;) {
    if (in.eof()) return ReadResult::input_ended;
    skip_space(in);
    int c = in.peek();
    if (c == end) return ReadResult::input_ended;
    if (is_comment(c)) {
      // With carriage returns alone for line ends a comment would take the items after it.
      const long long line = in.line();
      if (const int items = skip_comment(in)) {
        warn(in, {InputWarning::comment_runs_on, line, items}, ReaderWarning::comment_runs_on,
             events);
      }
      continue;
    }
    if (c == '[') {
      const long long line = in.line();
      in.take();
      if (const SettingDescription* setting = setting_letter(in.peek())) {
        take_setting_word(in, line, events);
        if (!read_setting(*setting, line, settings, in, trace, events)) {
          return ReadResult::trace_open_failed;
        }
        // The reading ends here; nothing after the line is read.
        if (in.failed() && in.read_error() == 0) {
          warn(in, {InputWarning::setting_unreadable, line, setting->letter},
               ReaderWarning::setting_ends_reading, events);
        }
        continue;
      }
      // An unrecognised setting line is dropped and what follows is read as an input set.
      warn_unknown_setting(in.peek(), line, events);
      skip_line(in);
    }
    long long line = 0;
    if (read_input_set(record, in, out, events, line)) {
      // A set whose last number reached a read error may go on in what could not be read.
      if (in.read_error() != 0) return ReadResult::input_ended;
      events.on_set(line, record, settings);
      return ReadResult::set_ready;
    }
  }
}

const char* warning_name(ReaderWarning warning) {
  switch (warning) {
    case ReaderWarning::comment_after_number:
      return "comment_after_number";
    case ReaderWarning::comma_after_number:
      return "comma_after_number";
    case ReaderWarning::unknown_setting:
      return "unknown_setting";
    case ReaderWarning::value_in_setting_word:
      return "value_in_setting_word";
    case ReaderWarning::setting_ends_reading:
      return "setting_ends_reading";
    case ReaderWarning::comment_runs_on:
      return "comment_runs_on";
  }
  return "";
}

}  // namespace vantrel
