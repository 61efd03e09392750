#include "solver/iterations_batch.h"

#include "solver/iterations.h"

namespace vantrel {

void IterationsBatch::integrate(Call& call, TextStream& err) const {
  call.failed = !Iterations(call.a, call.b, roots_of(record_), settings_, call.S1, call.S2, err);
}

void IterationsBatch::run() {
  if (parallel_ == nullptr || ran_) return;
  ran_ = true;
  // Handing calls to other threads costs some microseconds; below this many samples the calls
  // run here, one after another (the results are the same either way).
  constexpr double kSamplesWorthSharing = 4096;
  if (static_cast<double>(calls_.size()) * (settings_.points + 1.0) < kSamplesWorthSharing) {
    parallel_ = nullptr;
    return;
  }
  parallel_->run(static_cast<int>(calls_.size()), [this](int i) {
    Call& call = calls_[static_cast<std::size_t>(i)];
    TextStream messages;
    messages.capture();
    integrate(call, messages);
    call.messages = messages.text();
  });
}

bool IterationsBatch::take(std::size_t i, double& S1, double& S2) {
  run();
  Call& call = calls_[i];
  if (parallel_ == nullptr) {
    integrate(call, err_);
  } else if (!call.messages.empty()) {
    err_ << call.messages;
  }
  S1 = call.S1;
  S2 = call.S2;
  return !call.failed;
}

}  // namespace vantrel
