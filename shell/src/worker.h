// One background thread that runs jobs in turn: the shell's background task
// runtime. A thread per job would let a page start threads without bound.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace zelvor {

class Worker {
 public:
  explicit Worker(std::size_t maxWaiting = 16);
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  // Finishes the running job (cancel it first), drops the waiting ones.
  ~Worker();

  // False, and `job` is not run, when `maxWaiting` jobs already wait.
  bool post(std::function<void()> job);

 private:
  void loop();

  std::size_t maxWaiting_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace zelvor
