#include "pipeline/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>

namespace vantrel {

/// One call of run: its indices, taken by any thread that joins, one at a time.
struct WorkerPool::Loop {
  // Indices are taken a few at a time: one at a time, the threads of a long table's short
  // bodies would spend their time passing the counter between them.
  Loop(int n, const std::function<bool(int)>& b)
      : body(b), count(n), grain(std::max(1, n / 64)), needed(n) {}
  bool open() const { return next.load() < count; }

  const std::function<bool(int)>& body;  // lives until every index is done
  const int count;
  const int grain;
  std::atomic<int> next{0};
  std::atomic<int> needed;  // indices from here on are not needed
  std::mutex mutex;
  std::condition_variable finished;
  int done = 0;
  std::exception_ptr error;  // the first exception of a body
};

WorkerPool::WorkerPool(int threads)
    : cores_(static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))) {
  for (int i = 0; i < threads; ++i) {
    try {
      threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      break;  // no more threads to be had: work with those there are
    }
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.clear();  // a run that ends early drops the sets it will not write
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::submit(std::function<void()> task) {
  bool wake;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
    wake = idle_ > 0;
  }
  if (wake) wake_.notify_one();
}

std::shared_ptr<WorkerPool::Loop> WorkerPool::open_loop() {
  const auto closed = std::find_if(loops_.begin(), loops_.end(),
                                   [](const std::shared_ptr<Loop>& loop) { return loop->open(); });
  loops_.erase(loops_.begin(), closed);
  return loops_.empty() ? nullptr : loops_.front();
}

void WorkerPool::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // A loop's indices come first: the set that runs it waits for them.
    if (const std::shared_ptr<Loop> loop = open_loop()) {
      lock.unlock();
      drain(*loop);
      lock.lock();
    } else if (!tasks_.empty() && running_ < cores_) {
      std::function<void()> task = std::move(tasks_.front());
      tasks_.pop_front();
      ++running_;
      lock.unlock();
      task();
      lock.lock();
      --running_;
    } else if (stopping_) {
      return;
    } else {
      ++idle_;
      wake_.wait(lock);
      --idle_;
    }
  }
}

void WorkerPool::help_until(const std::function<bool()>& ready) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!ready()) {
    if (const std::shared_ptr<Loop> loop = open_loop()) {
      lock.unlock();
      drain(*loop);
      lock.lock();
    } else {
      ++helpers_;
      helper_wake_.wait(lock);
      --helpers_;
    }
  }
}

void WorkerPool::notify_waiting() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (helpers_ == 0) return;
  }
  helper_wake_.notify_all();
}

// Threads only pick up indices; one that comes after the last index is taken does nothing,
// and the caller never waits for a thread that has not taken one. An index that is not needed
// any more counts as done without its body.
void WorkerPool::drain(Loop& loop) {
  int finished_here = 0;
  for (int first; (first = loop.next.fetch_add(loop.grain)) < loop.count;) {
    const int end = std::min(loop.count, first + loop.grain);
    finished_here += end - first;
    for (int i = first; i < end && i < loop.needed.load(); ++i) {
      try {
        if (!loop.body(i)) {
          for (int n = loop.needed.load();
               i + 1 < n && !loop.needed.compare_exchange_weak(n, i + 1);) {
          }
        }
      } catch (...) {
        std::lock_guard<std::mutex> lock(loop.mutex);
        if (!loop.error) loop.error = std::current_exception();
        loop.needed = 0;
      }
    }
  }
  if (finished_here == 0) return;
  std::lock_guard<std::mutex> lock(loop.mutex);
  loop.done += finished_here;
  if (loop.done == loop.count) loop.finished.notify_all();
}

void WorkerPool::run(int count, const std::function<bool(int)>& body) {
  if (threads_.empty()) {
    InOrder().run(count, body);
    return;
  }
  if (count <= 0) return;
  const auto loop = std::make_shared<Loop>(count, body);
  const int pieces = (count + loop->grain - 1) / loop->grain;
  int wanted = 0, idle = 0, helpers = 0;
  if (pieces > 1) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Threads beyond the free cores, or beyond the pieces, would only wait or crowd a core.
    wanted = std::min(pieces - 1, cores_ - (threads() - idle_ - helpers_));
    if (wanted > 0) {
      loops_.push_back(loop);
      helpers = std::min(helpers_, wanted);
      idle = std::min(idle_, wanted - helpers);
    }
  }
  for (int h = 0; h < idle; ++h) wake_.notify_one();
  for (int h = 0; h < helpers; ++h) helper_wake_.notify_one();
  drain(*loop);
  if (wanted > 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto at = std::find(loops_.begin(), loops_.end(), loop);
    if (at != loops_.end()) loops_.erase(at);
  }
  std::unique_lock<std::mutex> lock(loop->mutex);
  loop->finished.wait(lock, [&] { return loop->done == loop->count; });
  if (loop->error) std::rethrow_exception(loop->error);
}

}  // namespace vantrel
