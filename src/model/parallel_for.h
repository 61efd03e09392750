// Independent pieces of work that may run at once: the points of a table, the integrals of a
// pass. Every step takes one, so a step has one path whether it runs on one thread or on many.
#pragma once

#include <functional>

namespace vantrel {

/// Calls body(i) for the indices in [0, count), in any order and on any threads, and returns when
/// all calls are done. body must not write anything that another index reads. When body(i)
/// returns false, no index above i is needed: those not yet started may be left out (only the
/// indices up to the first such i are sure to be called). An exception thrown by a body is
/// thrown again by run, once, after the calls that had started have ended.
class ParallelFor {
 public:
  virtual void run(int count, const std::function<bool(int)>& body) = 0;

 protected:
  ~ParallelFor() = default;
};

/// Runs the indices one after another on the calling thread: the run on one thread.
class InOrder final : public ParallelFor {
 public:
  void run(int count, const std::function<bool(int)>& body) override {
    for (int i = 0; i < count && body(i); ++i) {
    }
  }
};

}  // namespace vantrel
