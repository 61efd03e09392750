#include "run/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <system_error>

namespace vantrel {

WorkerPool::WorkerPool(int threads) {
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

void WorkerPool::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    --idle_;
    if (tasks_.empty()) return;  // stopping, and nothing left to do
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    task();
    lock.lock();
  }
}

void WorkerPool::run(int count, const std::function<bool(int)>& body) {
  if (count <= 0) return;
  struct Shared {
    std::atomic<int> next{0};
    std::atomic<int> needed;  // indices from here on are not needed
    std::mutex mutex;
    std::condition_variable finished;
    int done = 0;
    int count = 0;
    std::exception_ptr error;  // the first exception of a body
  };
  auto shared = std::make_shared<Shared>();
  shared->count = count;
  shared->needed = count;
  // Helpers only pick up indices; one that starts after the last index is taken does nothing,
  // and the caller never waits for a helper that has not started. An index that is not needed
  // any more counts as done without its body.
  auto drain = [shared, &body] {
    int finished_here = 0;
    for (int i; (i = shared->next.fetch_add(1)) < shared->count;) {
      ++finished_here;
      if (i >= shared->needed.load()) continue;
      try {
        if (!body(i)) {
          for (int n = shared->needed.load();
               i + 1 < n && !shared->needed.compare_exchange_weak(n, i + 1);) {
          }
        }
      } catch (...) {
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (!shared->error) shared->error = std::current_exception();
        shared->needed = 0;
      }
    }
    if (finished_here == 0) return;
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->done += finished_here;
    if (shared->done == shared->count) shared->finished.notify_all();
  };
  int helpers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    helpers = std::min(idle_, count - 1);
    for (int h = 0; h < helpers; ++h) tasks_.push_front(drain);
  }
  for (int h = 0; h < helpers; ++h) wake_.notify_one();
  drain();
  std::unique_lock<std::mutex> lock(shared->mutex);
  shared->finished.wait(lock, [&] { return shared->done == shared->count; });
  if (shared->error) std::rethrow_exception(shared->error);
}

}  // namespace vantrel
