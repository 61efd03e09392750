/*
 * Builds the comma-separated rows for programs and condenses a set's solver messages into the text
 * of one cell. SetMessages takes the messages as they are written, splits them at their leading
 * tabs and counts repeats; its reason() text can then be put into the set's row. Rows are put
 * together in a string first and reach the stream in one write.
 */
#include "output/results_table.h"

#include <charconv>

#include "model/description.h"
#include "streams/shortest_real.h"

namespace vantrel {

void put_real(std::string& text, double value) {
  char digits[max_shortest_text + 1];
  text.append(digits, shortest_real(value, digits));
}

// The longest 64-bit value takes 20 characters, a sign and 19 digits, so the conversion always
// fits.
void put_integer(std::string& text, long long value) {
  char digits[24];
  text.append(digits,
              static_cast<std::size_t>(std::to_chars(digits, digits + 24, value).ptr - digits));
}

/// A CSV cell: quoted, its quotes doubled; empty stays empty.
void put_cell(std::string& text, std::string_view cell) {
  if (cell.empty()) return;
  text += '"';
  for (const char c : cell) {
    if (c == '"') text += '"';
    text += c;
  }
  text += '"';
}

const char* case_name(const SetResult& result) {
  switch (point_f(result.tf, result.tg)) {
    case PointF::CE:
      return "CE";
    case PointF::EG:
      return "EG";
    case PointF::at_G:
    case PointF::GI:
      return "GI";  // the formulas of GI
    case PointF::undefined:
      break;
  }
  return "";
}

void SetMessages::append(const char* data, std::size_t size) {
  // Each of the solver's messages begins with two tabs; a slot's messages come in one piece.
  const std::string_view text(data, size);
  // Text before a pair of tabs still belongs to the message already open, perhaps from an earlier
  // call; the tabs themselves are dropped.
  std::size_t at = 0;
  for (std::size_t tabs = text.find("\t\t"); tabs != std::string_view::npos;
       tabs = text.find("\t\t", at)) {
    current_.append(text.substr(at, tabs - at));
    end_message();
    at = tabs + 2;
  }
  current_.append(text.substr(at));
}

// Joins the trimmed lines that are not blank with one space: "\t\t\nERROR: 100 Main Iterations are
// already done...\nDiscountinuing this set...\n" becomes "ERROR: 100 Main Iterations are already
// done... Discountinuing this set...".
void SetMessages::end_message() {
  std::string message;
  std::size_t at = 0;
  while (at < current_.size()) {
    std::size_t end = current_.find('\n', at);
    if (end == std::string::npos) end = current_.size();
    std::size_t first = at, last = end;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\a'; };
    while (first < last && blank(current_[first])) ++first;
    while (last > first && blank(current_[last - 1])) --last;
    if (last > first) {
      if (!message.empty()) message += ' ';
      message.append(current_, first, last - first);
    }
    at = end + 1;
  }
  current_.clear();
  // The tabs that open a set's first message end an empty text, which must not count as a message.
  if (message.empty()) return;
  // Only neighbours are compared, so the order is kept: A, A, B, A gives "A (2 times); B; A".
  if (!messages_.empty() && messages_.back().first == message) {
    ++messages_.back().second;
  } else {
    messages_.emplace_back(std::move(message), 1);
  }
}

// Closes the open message first, or the last one would be lost; text appended later starts a new
// message.
std::string SetMessages::reason() {
  end_message();
  std::string text;
  for (const auto& message : messages_) {
    if (!text.empty()) text += "; ";
    text += message.first;
    if (message.second > 1) text += " (" + std::to_string(message.second) + " times)";
  }
  return text;
}

void write_results_row(const SetRow& row, const Settings& settings, const SetInputs& inputs,
                       const SetResult& result, TextStream& table) {
  std::string text;
  text.reserve(640);
  put_integer(text, row.set);
  text += ',';
  put_integer(text, row.line);
  for (const double value :
       {inputs.L_h, inputs.B_h, inputs.L1_L, inputs.L1_h, inputs.b_h, inputs.h1_h}) {
    text += ',';
    put_real(text, value);
  }
  // The setting columns follow the order of setting_descriptions, so a change there moves the
  // columns here.
  for (const SettingDescription& setting : setting_descriptions) {
    text += ',';
    if (setting.kind == ValueKind::real) {
      put_real(text, settings.*setting.real);
    } else {
      put_integer(text, settings.*setting.integer);
    }
  }
  text += ',';
  // An unsolved set leaves its case and result cells empty but keeps their commas, so every row
  // has the same columns.
  if (row.solved) text += case_name(result);
  text += ',';
  put_integer(text, result.main_iterations);
  text += row.failed ? ",1," : ",0,";
  put_cell(text, row.reason);
  const SetResult& c = result;
  for (const double value : {c.tc, c.tg, c.ti, c.tf, c.I1, c.I2, c.I3, c.I4, c.I5, c.I6, c.I7, c.I8,
                             c.I9, c.I10, c.qc_kh, c.qci_kh, c.hf_h, c.qd_kh}) {
    text += ',';
    if (row.solved) put_real(text, value);
  }
  text += '\n';
  table << text;  // flushed with the set's other files (flush_outputs)
}

std::string surface_row_text(const SurfaceTable& rows, const char* table, double x, double y) {
  std::string text;
  text.reserve(64);
  put_integer(text, rows.set);
  text += ',';
  text += table;
  text += ',';
  put_real(text, x);
  text += ',';
  put_real(text, y);
  text += '\n';
  return text;
}

}  // namespace vantrel
