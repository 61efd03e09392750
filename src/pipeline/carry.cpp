#include "pipeline/carry.h"

#include <algorithm>

#include "model/carried_fields.h"

namespace vantrel {

SetResult Carry::next(const SetResult& solved, ParallelFor& parallel) {
  if (needs_previous(solved) && !known_) settle_earlier(parallel);
  known_ = true;
  earlier_.clear();
  earlier_.shrink_to_fit();
  last_ = carry_from(solved, last_);
  return last_;
}

void Carry::settle_earlier(ParallelFor& parallel) {
  // Solved a batch at a time from the newest back: most chains are short.
  constexpr std::size_t kBatch = 64;
  std::vector<SetResult> solved(earlier_.size());
  std::size_t base = earlier_.size();  // the kept set that needs no predecessor, or none
  bool found = false;
  for (std::size_t end = earlier_.size(); end > 0 && !found;) {
    const std::size_t begin = end > kBatch ? end - kBatch : 0;
    parallel.run(static_cast<int>(end - begin), [&](int i) {
      const std::size_t at = begin + static_cast<std::size_t>(i);
      TextStream quiet_err, quiet_trace;
      quiet_err.capture();
      quiet_trace.capture();
      InOrder here;
      solved[at] = solver_.solve(earlier_[at], SetResult(), quiet_err, quiet_trace, here);
      return true;
    });
    for (std::size_t at = end; at-- > begin;) {
      if (!needs_previous(solved[at])) {
        base = at;
        found = true;
        break;
      }
    }
    end = begin;
  }
  SetResult result;  // what set 1 starts from
  for (std::size_t at = found ? base : 0; at < earlier_.size(); ++at) {
    result = carry_from(solved[at], result);
  }
  last_ = result;
}

}  // namespace vantrel
