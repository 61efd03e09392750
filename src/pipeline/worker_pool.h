// A fixed set of worker threads that solve input sets and the points inside one set.
//
// Guarantees: tasks start in the order they were submitted; every index of a loop (run) is
// called once, or left out only as ParallelFor allows; a loop's indices are open to every
// thread that is free: the idle workers and the threads that wait in help_until, so a thread
// that must wait for room to hand on its output helps the sets being written meanwhile.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "model/parallel_for.h"
#include "pipeline/helping_wait.h"

namespace vantrel {

class WorkerPool final : public ParallelFor, public HelpingWait {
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

  /// Works on the indices of loops that other threads run until ready() holds, sleeping when
  /// there are none. ready() is called with the pool's lock held (it may take locks of its
  /// own, but whatever it reads must not call into the pool while holding them), and again
  /// after each notify_waiting().
  void help_until(const std::function<bool()>& ready) override;
  void notify_waiting() override;

 private:
  struct Loop;
  void work();
  /// The oldest loop with indices not yet taken, dropping the loops that have none; the lock
  /// is held.
  std::shared_ptr<Loop> open_loop();
  static void drain(Loop& loop);

  const int cores_;
  std::mutex mutex_;
  std::condition_variable wake_;         // idle workers
  std::condition_variable helper_wake_;  // threads in help_until
  std::deque<std::function<void()>> tasks_;
  std::vector<std::shared_ptr<Loop>> loops_;  // loops that may have indices left, oldest first
  int idle_ = 0;
  int helpers_ = 0;  // threads asleep in help_until
  int running_ = 0;  // tasks started and not ended: at most one per core
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace vantrel
