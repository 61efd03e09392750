// Arbitrary bytes through the input reader and through an independent model of the input
// format: both must end, accept the same sets with the same bits and settings, reject the same
// sets with the same messages and open the trace file at the same moments, whether opening it
// succeeds or fails.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_checks.h"
#include "input/reader.h"
#include "reader_model.h"

using namespace vantrel;

namespace {

/// Opens nothing; counts the attempts and succeeds or fails as told.
class TraceAttempts : public TraceSwitch {
 public:
  explicit TraceAttempts(bool opens) : opens_(opens) {}
  bool trace_opened() const override { return opened_; }
  bool open_trace_file() override {
    ++attempts;
    opened_ = opens_;
    return opens_;
  }
  int attempts = 0;

 private:
  bool opens_;
  bool opened_ = false;
};

bool same_bits(double x, double y) {
  return std::memcmp(&x, &y, sizeof x) == 0;
}

bool same_settings(const Settings& x, const Settings& y) {
  return same_bits(x.accuracy, y.accuracy) && same_bits(x.seepage_accuracy, y.seepage_accuracy) &&
         same_integer_settings(x, y);
}

bool same_inputs(const SetInputs& x, const SetInputs& y) {
  return same_bits(x.L_h, y.L_h) && same_bits(x.B_h, y.B_h) && same_bits(x.L1_L, y.L1_L) &&
         same_bits(x.L1_h, y.L1_h) && same_bits(x.b_h, y.b_h) && same_bits(x.h1_h, y.h1_h);
}

void compare(const std::string& text, bool trace_opens) {
  Settings settings;
  SetInputs record;
  InputFile in;
  in.open_text(text);
  TextStream out;
  out.capture();
  TraceAttempts trace(trace_opens);
  NoReaderEvents events;
  ReaderModel model(text, trace_opens);
  // Every accepted set takes at least one character, so size + 1 calls end any input.
  for (std::size_t calls = 0;; ++calls) {
    require(calls <= text.size() + 1, "reader ends");
    const ReadResult result = next_input_set(settings, record, in, out, trace, events);
    const ReaderModel::Result expected = model.next();
    require(static_cast<int>(result) == static_cast<int>(expected), "the model's result");
    require(out.text() == model.console, "the model's rejections");
    require(trace.attempts == model.trace_opens, "the model's trace file");
    if (result != ReadResult::set_ready) break;
    require(same_inputs(record, model.record), "the model's set");
    require(same_settings(settings, model.settings), "the model's settings");
  }
  // After a failed real setting value no set follows, so only the integers are compared.
  require(same_integer_settings(settings, model.settings), "the model's last settings");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  compare(text, true);
  compare(text, false);
  return 0;
}
