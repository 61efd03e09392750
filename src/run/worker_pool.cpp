#include "run/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace vantrel {

// A WebAssembly build without threads (a web page cannot share memory from a file:// page)
// solves each task on the calling thread when it is handed over; the outputs are written in
// order all the same.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define VANTREL_INLINE_TASKS 1
#endif

WorkerPool::WorkerPool(int threads) {
#ifdef VANTREL_INLINE_TASKS
  threads = 0;
#endif
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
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
#ifdef VANTREL_INLINE_TASKS
  task();
  return;
#endif
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void WorkerPool::submit_all(std::vector<std::function<void()>> tasks) {
  if (tasks.empty()) return;
#ifdef VANTREL_INLINE_TASKS
  for (auto& task : tasks) task();
  return;
#endif
  int wake;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& task : tasks) tasks_.push_back(std::move(task));
    wake = std::min(idle_, static_cast<int>(tasks.size()));
  }
  for (int i = 0; i < wake; ++i) wake_.notify_one();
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

void WorkerPool::run(int count, const std::function<void(int)>& body) {
  if (count <= 0) return;
  struct Shared {
    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    int done = 0;
    int count = 0;
  };
  auto shared = std::make_shared<Shared>();
  shared->count = count;
  // Helpers only pick up indices; one that starts after the last index is taken does nothing,
  // and the caller never waits for a helper that has not started.
  auto drain = [shared, &body] {
    int finished_here = 0;
    for (int i; (i = shared->next.fetch_add(1)) < shared->count;) {
      body(i);
      ++finished_here;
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
}

}  // namespace vantrel
