#include "solver/iterations_batch.h"

namespace vantrel {

void IterationsBatch::run(ParallelFor& parallel, const std::function<void(std::size_t)>& then) {
  // Handing calls to other threads costs some microseconds; below this many samples the calls
  // run here, one after another (the results are the same either way).
  constexpr double kSamplesWorthSharing = 4096;
  InOrder here;
  const bool share =
      static_cast<double>(calls_.size()) * (settings_.points + 1.0) >= kSamplesWorthSharing;
  (share ? parallel : here).run(static_cast<int>(calls_.size()), [&](int index) {
    const std::size_t i = static_cast<std::size_t>(index);
    Call& call = calls_[i];
    TextStream messages;
    messages.capture();
    call.end = Iterations(call.a, call.b, roots_, settings_, call.S1, call.S2, messages);
    call.messages = messages.text();
    if (then) then(i);
    return call.end == IterationsEnd::done;
  });
}

IterationsEnd IterationsBatch::take(std::size_t i, double& S1, double& S2, TextStream& err) const {
  const Call& call = calls_[i];
  if (!call.messages.empty()) err << call.messages;
  if (call.end != IterationsEnd::failed_unwritten) {
    S1 = call.S1;
    S2 = call.S2;
  }
  return call.end;
}

}  // namespace vantrel
