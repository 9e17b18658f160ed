// The shell's background task runtime: work runs on its own thread and its
// result is handed back on the main loop, where the page's promise settles.
#pragma once

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "bridge.h"

namespace zelvor::gtk {

class BackgroundRunner {
 public:
  BackgroundRunner() = default;
  BackgroundRunner(const BackgroundRunner&) = delete;
  BackgroundRunner& operator=(const BackgroundRunner&) = delete;
  ~BackgroundRunner();  // waits for running work; cancel it first

  void run(std::function<Result<bridge::Json>()> work, bridge::Reply reply);

 private:
  std::mutex mutex_;
  std::vector<std::thread> threads_;
};

}  // namespace zelvor::gtk
