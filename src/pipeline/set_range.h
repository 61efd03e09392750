// Chunk ranges: the part of a run that a --sets A:B run writes.
#pragma once

namespace vantrel {

/// The sets to solve and write: first to last (last 0: to the end). A part of a run writes to
/// each stream exactly what the whole run writes there after finishing set first - 1 and up
/// to finishing set last, so the parts of consecutive ranges concatenate to the whole run.
struct SetRange {
  long long first = 1;
  long long last = 0;

  /// Whether what the reader meets after `accepted` accepted sets is written: the text that
  /// precedes set first (after set first - 1) up to the end of set last.
  bool reaches(long long accepted) const {
    return accepted >= first - 1 && (last == 0 || accepted < last);
  }
  /// Whether set `number` is the last to write.
  bool ends_at(long long number) const { return last != 0 && number >= last; }
};

}  // namespace vantrel
