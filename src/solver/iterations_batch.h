// Iterations calls that do not depend on each other, computed at once, whose results and
// messages are still taken in call order: the integrals of a pass that need only tc, tg and ti,
// and the points of a free-surface table.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "model/parallel_for.h"
#include "model/state.h"
#include "solver/integrate.h"
#include "solver/iterations.h"
#include "streams/text_stream.h"

namespace vantrel {

class IterationsBatch {
 public:
  IterationsBatch(const Settings& settings, const Roots& roots)
      : settings_(settings), roots_(roots) {}

  /// Adds a call over [a, b].
  void add(double a, double b) { calls_.push_back({a, b, 0, 0, IterationsEnd::done, {}}); }
  std::size_t size() const { return calls_.size(); }

  /// Computes the calls on the threads of `parallel` (short batches on this thread, where
  /// handing them out would cost more than it saves), each keeping its messages; those after a
  /// failed call may be left out. `then(i)`, when given, runs on the same thread after call i.
  void run(ParallelFor& parallel, const std::function<void(std::size_t)>& then = nullptr);

  /// Call i's outputs after run(), without its messages.
  IterationsEnd end(std::size_t i) const { return calls_[i].end; }
  double S1(std::size_t i) const { return calls_[i].S1; }
  double S2(std::size_t i) const { return calls_[i].S2; }

  /// Writes call i's messages to `err` and its outputs to S1, S2 (left as they are when the
  /// call failed before writing them). Take the calls in order, up to the first failure.
  IterationsEnd take(std::size_t i, double& S1, double& S2, TextStream& err) const;

 private:
  struct Call {
    double a, b;
    double S1, S2;
    IterationsEnd end;
    std::string messages;
  };

  const Settings& settings_;
  Roots roots_;
  std::vector<Call> calls_;
};

}  // namespace vantrel
