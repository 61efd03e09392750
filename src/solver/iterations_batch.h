// Iterations calls that do not depend on each other, possibly run at once, whose results and
// messages are still taken in call order: the points of a free-surface table, and the calls of
// a pass that need only tc, tg and ti.
#pragma once

#include <string>
#include <vector>

#include "model/parallel_for.h"
#include "model/state.h"
#include "streams/text_stream.h"

namespace vantrel {

class IterationsBatch {
 public:
  /// Without `parallel` every call runs when it is taken, writing to `err` as it goes.
  IterationsBatch(const Settings& settings, const CaseRecord& record, TextStream& err,
                  ParallelFor* parallel)
      : settings_(settings), record_(record), err_(err), parallel_(parallel) {}

  /// Adds a call over [a, b] with the roots that `record` holds when run() or take() is called.
  /// S1, S2 are the outputs' values before the call, which a failing call may leave as they are.
  void add(double a, double b, double S1 = 0, double S2 = 0) {
    calls_.push_back({a, b, S1, S2, false, {}});
  }
  /// Runs every call at once when there is a ParallelFor; otherwise nothing happens yet.
  void run();
  /// True when run() has computed every call already (on several threads).
  bool computed() const { return ran_ && parallel_ != nullptr; }
  /// Call i's outputs once computed(), without its messages; false when it failed.
  bool peek(std::size_t i, double& S1, double& S2) const {
    S1 = calls_[i].S1;
    S2 = calls_[i].S2;
    return !calls_[i].failed;
  }
  /// Call i's outputs in S1, S2 and its messages on `err`; false when it failed. Take the calls
  /// in order, up to the first failure.
  bool take(std::size_t i, double& S1, double& S2);

 private:
  struct Call {
    double a, b;
    double S1, S2;
    bool failed;
    std::string messages;
  };
  void integrate(Call& call, TextStream& err) const;

  const Settings& settings_;
  const CaseRecord& record_;
  TextStream& err_;
  ParallelFor* parallel_;
  std::vector<Call> calls_;
  bool ran_ = false;
};

}  // namespace vantrel
