// The shell's background task runtime in the window: work runs on one worker
// thread, in turn, and its result is handed back on the main loop, where the
// page's promise settles.
#pragma once

#include <functional>

#include "bridge.h"
#include "worker.h"

namespace zelvor::gtk {

class BackgroundRunner {
 public:
  BackgroundRunner() = default;
  BackgroundRunner(const BackgroundRunner&) = delete;
  BackgroundRunner& operator=(const BackgroundRunner&) = delete;
  ~BackgroundRunner() = default;  // waits for running work; cancel it first

  // Refuses at once, with an error, when too much work is already waiting.
  void run(std::function<Result<bridge::Json>()> work, bridge::Reply reply);

 private:
  Worker worker_;
};

}  // namespace zelvor::gtk
