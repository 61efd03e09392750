// The page's checks of its fields, exported by the page's engine: a field's text is read as the
// reader reads a value of a deck, and judged by the bounds the reader applies, so that the page
// refuses what the program would read otherwise than it is written. Each field is judged alone,
// where the reader would stop at the first bad value of a set.
#include <emscripten/emscripten.h>

#include <array>
#include <cctype>
#include <limits>

#include "input/reader.h"
#include "model/description.h"
#include "streams/input_file.h"

namespace vantrel {
namespace {

/// A field's verdict; web/page/check.js words its message.
enum Verdict : int {
  accepted = 0,
  not_a_number = 1,  // no number at the start, or an integer beyond the reader's limits
  comma = 2,         // a comma right after the number, where the reader's next item begins
  more = 3,          // other text after the number, which the reader takes as the next item
  outside = 4,       // a ratio the reader rejects, a setting value that it clamps
};

bool read_number(InputFile& in, double& value) {
  return read_real(in, value);
}
bool read_number(InputFile& in, int& value) {
  return read_integer(in, value);
}

/// Reads `text` as the reader reads one value of a deck; accepted when it holds that value and
/// white space only.
template <class T>
Verdict read_value(const char* text, T& value) {
  InputFile in;
  in.open_text(text);
  if (!read_number(in, value)) return not_a_number;
  if (in.peek() == ',') return comma;
  for (int c = in.peek(); c != InputFile::end; c = in.peek()) {
    if (std::isspace(c) == 0) return more;
    in.take();
  }
  return accepted;
}

template <class T>
Verdict check_setting(const SettingDescription& setting, const char* text) {
  T value{};
  const Verdict verdict = read_value(text, value);
  if (verdict != accepted) return verdict;
  return setting.apply_bounds(value) ? outside : accepted;
}

/// Whether the reader accepts `value` of `ratio` after the values before it in `record`. When
/// one of them was refused, an upper bound made of them is not known: the lower one is judged.
bool within(const RatioDescription& ratio, double value, const SetInputs& record,
            bool earlier_accepted) {
  if (ratio.high_of == nullptr || earlier_accepted) return ratio.accepts(value, record);
  RatioDescription lower = ratio;
  lower.high_of = nullptr;
  lower.high = std::numeric_limits<double>::infinity();
  lower.high_included = true;
  return lower.accepts(value, record);
}

}  // namespace
}  // namespace vantrel

extern "C" {

/// The verdict on a setting's text; `letter` is upper case. An unknown letter is not a number.
EMSCRIPTEN_KEEPALIVE int vantrel_check_setting(int letter, const char* text) {
  using namespace vantrel;
  const SettingDescription* setting = setting_of_letter(letter);
  if (setting == nullptr) return not_a_number;
  return setting->kind == ValueKind::real ? check_setting<double>(*setting, text)
                                          : check_setting<int>(*setting, text);
}

/// The verdict on a real's text, without bounds (the page's ranges and levels).
EMSCRIPTEN_KEEPALIVE int vantrel_check_real(const char* text) {
  double value = 0;
  return vantrel::read_value(text, value);
}

/// The verdicts on the five values of an input set, four bits each, L/h's lowest; L1/h is
/// computed as the reader computes it, once L1/L is accepted.
EMSCRIPTEN_KEEPALIVE int vantrel_check_set(const char* L_h, const char* B_h, const char* L1_L,
                                           const char* b_h, const char* h1_h) {
  using namespace vantrel;
  const std::array<const char*, ratio_descriptions.size()> texts = {L_h, B_h, L1_L, b_h, h1_h};
  const DerivedDescription& L1_h = derived_descriptions[0];
  SetInputs record{};
  bool earlier_accepted = true;
  int verdicts = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const RatioDescription& ratio = ratio_descriptions[i];
    double& value = record.*ratio.field;
    Verdict verdict = read_value(texts[i], value);
    if (verdict == accepted && !within(ratio, value, record, earlier_accepted)) verdict = outside;
    if (verdict == accepted && ratio.field == L1_h.computed_after) {
      record.*L1_h.field = L1_h.compute(record);
    }
    earlier_accepted = earlier_accepted && verdict == accepted;
    verdicts |= verdict << (4 * i);
  }
  return verdicts;
}

}  // extern "C"
