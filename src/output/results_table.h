// The tables for programs (--tables): a row per set in NAME.csv and the free-surface rows in
// long form in NAME.surfaces.csv, comma-separated, every real in its shortest round-trip form
// (streams/shortest_real.h). Their columns: model/description.h.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/state.h"
#include "streams/text_stream.h"

namespace vantrel {

/// The cells of the tables for programs, appended to `text`: a real in its shortest round-trip
/// form, an integer, a text quoted with its quotes doubled (empty stays empty).
void put_real(std::string& text, double value);
void put_integer(std::string& text, long long value);
void put_cell(std::string& text, std::string_view cell);
/// The case of point F whose formulas gave `result`: CE, EG or GI; empty when tf is not a
/// number.
const char* case_name(const SetResult& result);

/// The solver's messages of one set, as written to standard error, gathered into the text of
/// the row's `reason`: each message on one line (its blanks and line feeds closed up), a run of
/// the same message told once with its count.
class SetMessages final : public TextSink {
 public:
  void append(const char* data, std::size_t size) override;
  /// Ends the message being written: what follows is another.
  void end_message();
  /// The messages so far, "; " between two; empty when there was none.
  std::string reason();

 private:
  std::string current_;
  std::vector<std::pair<std::string, long long>> messages_;
};

/// What a set's row says beside its inputs and settings.
struct SetRow {
  long long set = 0;
  long long line = 0;   // of the set's first number in the input
  bool solved = false;  // the main iteration converged: the results are written
  bool failed = false;  // the set failed, in the main iteration or later, in its tables
  std::string reason;
};

/// Appends the set's row to `table`, ended by a line feed; the set's steps flush it with the
/// other files, before the console says the set is saved.
void write_results_row(const SetRow& row, const Settings& settings, const SetInputs& inputs,
                       const SetResult& result, TextStream& table);

/// Where a set's free-surface rows go in long form.
struct SurfaceTable {
  TextStream& stream;
  long long set;
};

/// The table names of the .fs file's two tables in the `table` column.
inline constexpr const char* kProfileTable = "profile";
inline constexpr const char* kNoDrainTable = "no_drain";

/// The text of a row of `table` at (x/L, 1 - y/h), with its line feed; made ahead on any thread.
std::string surface_row_text(const SurfaceTable& rows, const char* table, double x, double y);
/// Writes such a row.
inline void write_surface_row(const SurfaceTable& rows, const char* table, double x, double y) {
  rows.stream << surface_row_text(rows, table, x, y);
}

}  // namespace vantrel
