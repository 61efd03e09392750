// Independent pieces of work that may run at once: the free-surface points of one set.
#pragma once

#include <functional>

namespace vantrel {

/// Calls body(i) for every i in [0, count), in any order and on any threads, and returns when
/// all calls are done. body must not write anything that another index reads.
class ParallelFor {
 public:
  virtual void run(int count, const std::function<void(int)>& body) = 0;

 protected:
  ~ParallelFor() = default;
};

}  // namespace vantrel
