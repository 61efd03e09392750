// The pool's loops: every index once, the first failure, exceptions, and threads that wait in
// help_until taking indices of a loop that another thread runs.
#include "pipeline/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

TEST(WorkerPool, EveryIndexRunsOnceUpToTheFirstFailure) {
  struct Case {
    int threads, count, fails_at;  // fails_at -1: no failure
  };
  for (const Case c : {Case{0, 5, -1}, Case{1, 1, -1}, Case{4, 1000, -1}, Case{4, 1000, 0},
                       Case{4, 1000, 637}, Case{16, 3, 1}, Case{3, 64 * 7 + 5, 64 * 7 + 4}}) {
    WorkerPool pool(c.threads);
    std::vector<std::atomic<int>> calls(static_cast<std::size_t>(c.count));
    pool.run(c.count, [&](int i) {
      ++calls[static_cast<std::size_t>(i)];
      return i != c.fails_at;
    });
    const int needed = c.fails_at < 0 ? c.count : c.fails_at + 1;
    for (int i = 0; i < c.count; ++i) {
      const int n = calls[static_cast<std::size_t>(i)];
      if (i < needed) {
        EXPECT_EQ(n, 1) << c.threads << " threads, " << c.count << " indices, index " << i;
      } else {
        EXPECT_LE(n, 1) << c.threads << " threads, " << c.count << " indices, index " << i;
      }
    }
  }
}

TEST(WorkerPool, AnExceptionIsThrownOnceAfterTheBodiesThatStartedEnded) {
  WorkerPool pool(4);
  std::atomic<int> running{0};
  EXPECT_THROW(pool.run(400,
                        [&](int i) {
                          ++running;
                          if (i == 100) {
                            --running;
                            throw std::runtime_error("body");
                          }
                          --running;
                          return true;
                        }),
               std::runtime_error);
  EXPECT_EQ(running, 0);
  // The pool is whole afterwards.
  std::atomic<int> sum{0};
  pool.run(10, [&](int i) {
    sum += i;
    return true;
  });
  EXPECT_EQ(sum, 45);
}

TEST(WorkerPool, AThreadWaitingInHelpUntilTakesIndicesOfAnotherThreadsLoop) {
  if (std::thread::hardware_concurrency() < 2)
    GTEST_SKIP() << "one core: no thread is woken to help";
  WorkerPool pool(1);  // its one worker runs the loop; no other worker is free
  const std::thread::id here = std::this_thread::get_id();
  std::mutex mutex;
  std::condition_variable helped;
  bool ran_here = false, loop_done = false;
  pool.submit([&] {
    pool.run(128, [&](int i) {
      if (std::this_thread::get_id() == here) {
        std::lock_guard<std::mutex> lock(mutex);
        ran_here = true;
        helped.notify_all();
      } else if (i == 0) {
        // The worker holds the first indices until the waiting thread has taken some.
        std::unique_lock<std::mutex> lock(mutex);
        helped.wait_for(lock, std::chrono::seconds(20), [&] { return ran_here; });
      }
      return true;
    });
    {
      std::lock_guard<std::mutex> lock(mutex);
      loop_done = true;
    }
    pool.notify_waiting();
  });
  pool.help_until([&] {
    std::lock_guard<std::mutex> lock(mutex);
    return loop_done;
  });
  EXPECT_TRUE(ran_here);
}

}  // namespace
}  // namespace vantrel
