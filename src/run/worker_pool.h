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

class WorkerPool final : public ParallelFor {
 public:
  /// Starts up to `threads` threads: as many as the system lets the process make, maybe none
  /// (a process or address-space limit), so a run goes on with what it has.
  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int threads() const { return static_cast<int>(threads_.size()); }

  /// Runs `task` on a worker thread; tasks start in the order they were submitted. A task must
  /// not throw. Tasks not yet started when the pool ends are dropped.
  void submit(std::function<void()> task);

  /// The calling thread works through the indices too, so a task may call it without waiting
  /// on workers that are all busy, and a pool without threads runs them all itself.
  void run(int count, const std::function<bool(int)>& body) override;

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
