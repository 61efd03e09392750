/*
 * Builds the text of the find table and the samples table, headers and rows, for one search
 * question. The headers replace placeholders in the column lists with the question's own names,
 * while the rows write their cells in code, so a change to a column list needs the same change in
 * the matching row function. In the find table, each_result gives the header's expanded names and
 * the rows' values the same order.
 */
#include "search/find_table.h"

#include <cmath>
#include <string_view>

#include "output/results_table.h"

namespace vantrel {
namespace {

constexpr std::string_view kRatio = "RATIO";
constexpr std::string_view kOthers = "OTHER_RESULTS";

/// The results in the order of the table: the target's first, then the other three.
template <typename Each>
void each_result(const SearchQuestion& question, Each each) {
  // question.result must point into result_descriptions: the loop tells the target from the others
  // by address, so a copy would be visited twice.
  each(*question.result);
  for (const ResultDescription& result : result_descriptions) {
    if (std::string_view(result.group) == "result" && &result != question.result) each(result);
  }
}

void put_optional(std::string& text, double value) {
  // The comma comes first, so this cannot write the first cell of a row; a NaN leaves the cell
  // empty.
  text += ',';
  if (!std::isnan(value)) put_real(text, value);
}

/// A header row of `columns` with the question's names for its placeholders.
template <class Columns>
std::string header(const Columns& columns, const SearchQuestion& question) {
  std::string text;
  for (const char* column : columns) {
    const std::string_view name(column);
    if (!text.empty()) text += ',';
    // Only the prefix is replaced: with a ratio named r, a column RATIO_x becomes r_x, and RATIO
    // alone becomes r.
    if (name.substr(0, kRatio.size()) == kRatio) {
      text += question.ratio->name;
      text += name.substr(kRatio.size());
    } else if (name == "RESULT") {
      text += question.result->name;
    } else if (name == kOthers) {
      // One placeholder becomes several columns, so the names are joined here with their own
      // commas.
      std::string others;
      each_result(question, [&](const ResultDescription& result) {
        if (&result == question.result) return;
        if (!others.empty()) others += ',';
        others += result.name;
      });
      text += others;
    } else {
      text += name;
    }
  }
  return text + "\n";
}

}  // namespace

std::string find_table_header(const SearchQuestion& question) {
  return header(find_table_columns, question);
}

std::string samples_table_header(const SearchQuestion& question) {
  return header(samples_table_columns, question);
}

std::string find_table_rows(long long set, long long line, const SearchQuestion& question,
                            const SearchAnswer& answer) {
  std::string text;
  // An answer without rows gives an empty string, not a blank line.
  for (const Found& row : answer.rows) {
    put_integer(text, set);
    text += ',';
    put_integer(text, line);
    text += ',';
    text += found_kind_name(row.kind);
    for (const double value : {row.at, row.end, row.low, row.high}) put_optional(text, value);
    text += ',';
    // A row of kind none has nothing to resolve, so its cell stays empty instead of reading false.
    if (row.kind != FoundKind::none) text += row.resolved ? "true" : "false";
    put_optional(text, row.error);
    each_result(question, [&](const ResultDescription& result) {
      // An unsolved row still passes through every result, so that the cells after them stay under
      // their headers.
      put_optional(text, row.solved ? row.result.*result.field : kNoValue);
    });
    text += ',';
    if (row.solved) text += case_name(row.result);
    text += ',';
    if (row.solved) put_integer(text, row.result.main_iterations);
    text += ',';
    put_cell(text, row.note);
    text += '\n';
  }
  return text;
}

std::string samples_table_rows(long long set, long long line, const SearchAnswer& answer) {
  std::string text;
  for (const Sample& sample : answer.sampled) {
    const bool solved = sample.status == SampleStatus::solved;
    put_integer(text, set);
    text += ',';
    put_integer(text, line);
    text += ',';
    put_integer(text, sample.pass);
    // Marks the samples of the pass the answer names: with answer.pass 2, those of pass 1 read
    // false and those of pass 2 true.
    text += sample.pass == answer.pass ? ",true," : ",false,";
    put_real(text, sample.x);
    // Here the results follow result_descriptions, without the target moved to the front as in the
    // find table.
    for (const ResultDescription& result : result_descriptions) {
      if (std::string_view(result.group) == "result")
        put_optional(text, solved ? sample.result.*result.field : kNoValue);
    }
    text += ',';
    if (solved) text += case_name(sample.result);
    text += ',';
    if (solved) put_integer(text, sample.result.main_iterations);
    text += ',';
    // Written for every sample, so a row with empty result cells still tells its status.
    text += sample_status_name(sample.status);
    text += '\n';
  }
  return text;
}

}  // namespace vantrel
