// A fixed set of worker threads that solve input sets and the points inside one set.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "model/parallel_for.h"

namespace vantrel {

class WorkerPool : public ParallelFor {
 public:
  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  /// Runs `task` on a worker thread; tasks start in the order they were submitted.
  void submit(std::function<void()> task);
  /// Submits several tasks at once, waking as many workers as they need.
  void submit_all(std::vector<std::function<void()>> tasks);

  /// The calling thread works through the indices too, so a task may call it without waiting
  /// on workers that are all busy.
  void run(int count, const std::function<void(int)>& body) override;

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;  // helpers of run() go to the front
  int idle_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace vantrel
