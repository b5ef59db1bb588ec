/*
 * Shares numbered jobs among at most eight threads, the caller's included, through one atomic
 * counter.
 */
#include "parallel.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace excel {

void RunInParallel(std::size_t count, const std::function<void(std::size_t)>& work) {
  constexpr std::size_t kThreads = 8;
  std::atomic<std::size_t> next{0};
  std::mutex failureMutex;
  std::exception_ptr failure;
  auto run = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < count;) {
      try {
        work(i);
      } catch (...) {
        std::lock_guard<std::mutex> lock(failureMutex);
        if (!failure) failure = std::current_exception();
        // No further index is handed out; jobs already running still finish.
        next = count;
      }
    }
  };
  std::vector<std::thread> threads;
  // Starts at 1 because the caller works too: a count of 1 starts no thread.
  for (std::size_t t = 1; t < kThreads && t < count; ++t) threads.emplace_back(run);
  run();
  for (auto& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace excel
