/*
 * Turns one pass of the input reader into JSON Lines. check_input() opens the input with its
 * messages captured, then calls next_input_set() until no set is ready, with CheckLines as the
 * listener that writes a line for each event from inside those calls. The counts CheckLines keeps
 * go into the closing summary. A refused opening or a read error instead passes its console text
 * through write_errors() and returns 1.
 */
#include "run/check.h"

#include <string>

#include "files/output_files.h"
#include "input/reader.h"
#include "streams/json_writer.h"

namespace vantrel {
namespace {

/// Writes each line of `text` (console text, its line feeds ending the lines) as an error.
void write_errors(const std::string& text, TextStream& out) {
  std::size_t start = 0;
  while (start < text.size()) {
    // An empty line gives no object: "a\n\nb" yields one for "a" and one for "b". A last line
    // without a line feed ends at the text's size.
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) {
      JsonWriter json;
      json.open_object()
          .member("kind", "error")
          .member("message", std::string_view(text).substr(start, end - start))
          .close_object();
      out << json.text() << "\n";
    }
    start = end + 1;
  }
}

// Writes only the value, so the caller must have written its key. `kind` decides which of the two
// member pointers is followed.
void write_setting_value(JsonWriter& json, const SettingDescription& setting,
                         const Settings& settings) {
  if (setting.kind == ValueKind::real) {
    json.value(settings.*setting.real);
  } else {
    json.value(settings.*setting.integer);
  }
}

/// The reader's items as JSON Lines on `out`.
class CheckLines final : public ReaderEvents {
 public:
  explicit CheckLines(TextStream& out) : out_(out) {}

  void on_setting(long long line, const SettingDescription& setting, const Settings& settings,
                  bool clamped) override {
    JsonWriter json = begin(line, "setting");
    // The letter is a single char with no terminating zero, hence the view of length 1.
    json.member("letter", std::string_view(&setting.letter, 1))
        .member("name", setting.name)
        .key("value");
    write_setting_value(json, setting, settings);
    json.member("clamped", clamped);
    end(json);
  }
  void on_set(long long line, const SetInputs& inputs, const Settings& settings) override {
    JsonWriter json = begin(line, "set");
    // Sets are numbered from 1 as they are accepted, so the last number is also the summary's
    // count.
    json.member("set", ++sets_);
    for (const RatioDescription& ratio : ratio_descriptions) {
      json.member(ratio.name, inputs.*ratio.field);
      for (const DerivedDescription& derived : derived_descriptions) {
        // A derived value follows the ratio that completes it, which keeps the members in the
        // order of computation.
        if (derived.computed_after == ratio.field) json.member(derived.name, inputs.*derived.field);
      }
    }
    json.key("settings").open_object();
    // The settings in force are repeated with each set, so a client can use this line without
    // replaying the setting lines before it.
    for (const SettingDescription& setting : setting_descriptions) {
      json.key(setting.name);
      write_setting_value(json, setting, settings);
    }
    json.close_object();
    end(json);
  }
  void on_rejected(long long line, const RatioDescription& ratio,
                   const std::string& message) override {
    ++rejected_;
    JsonWriter json = begin(line, "rejected");
    json.member("name", ratio.name).member("message", message);
    end(json);
  }
  void on_warning(long long line, ReaderWarning warning, const std::string& message) override {
    JsonWriter json = begin(line, "warning");
    json.member("code", warning_name(warning)).member("message", message);
    end(json);
  }

  long long sets() const { return sets_; }
  long long rejected() const { return rejected_; }

 private:
  // Leaves the object open for the caller's members; end() must follow to close it and write the
  // line.
  static JsonWriter begin(long long line, const char* kind) {
    JsonWriter json;
    json.open_object().member("line", line).member("kind", kind);
    return json;
  }
  void end(JsonWriter& json) {
    json.close_object();
    out_ << json.text() << "\n";
  }

  TextStream& out_;
  long long sets_ = 0;
  long long rejected_ = 0;
};

}  // namespace

int check_input(Program& program) {
  TextStream& out = program.streams.out;
  // The opening's messages, caught to be written as JSON.
  Streams opened;
  // `opened` owns the input file as well as the caught text, so it must outlive the reading loop
  // below.
  opened.capture_console();
  if (!open_input(program.control.names, opened)) {
    write_errors(opened.out.text() + opened.err.text(), out);
    out.flush();
    return 1;
  }
  InputFile& in = opened.input_file;
  JsonWriter encoding;
  encoding.open_object()
      .member("kind", "encoding")
      .member("encoding", in.utf8_mark() ? "utf-8-bom" : "plain")
      .close_object();
  out << encoding.text() << "\n";

  CheckLines lines(out);
  TextStream rejections;  // unopened: the messages come as JSON
  TraceNotWritten trace;  // a T line opens no file
  // A copy, so that the input's settings leave the program's own untouched. It is not reset
  // between sets: a setting holds until the input changes it.
  Settings settings = program.settings;
  SetInputs inputs;
  while (next_input_set(settings, inputs, in, rejections, trace, lines) == ReadResult::set_ready) {
  }
  // A read error ends the input before its end, as it ends a run.
  TextStream reason;
  reason.capture();
  if (!tell_input_end(in, reason, false)) {
    // Lines already written stay, but no "end" line follows them, so a client can tell that the
    // input was cut short.
    write_errors(reason.text(), out);
    out.flush();
    return 1;
  }
  JsonWriter summary;
  summary.open_object()
      .member("line", in.line())
      .member("kind", "end")
      .member("sets", lines.sets())
      .member("rejected", lines.rejected())
      .member("complete", !in.failed())
      .close_object();
  out << summary.text() << "\n";
  out.flush();
  return 0;
}

}  // namespace vantrel
