// `zelvor --serve`: the embedded bundle over HTTP, with the same resolution
// and content types as the window. Never touches the file system.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bundle.h"
#include "request_head.h"
#include "result.h"

namespace zelvor {

// An answer decided before the bundle is asked (the window's page bridge).
struct RoutedAnswer {
  int status = 200;
  std::string contentType;
  std::string body;
};
// Nothing lets the bundle answer. Runs on a worker thread and may wait there.
using Route = std::function<std::optional<RoutedAnswer>(const http::RequestHead& head)>;

class PageServer {
 public:
  // What one client may cost the server before it is cut off.
  struct Limits {
    // From a connection's start (or its previous answer) to a complete
    // request head; also how long an idle connection is kept.
    std::chrono::milliseconds headDeadline{10'000};
    // How long an answer waits for the client to take any of it.
    std::chrono::milliseconds writeDeadline{30'000};
    std::size_t maxHeadBytes = 32 * 1024;
    std::size_t maxHeaderLines = 100;
    // Connections held at once; beyond it the oldest is dropped.
    std::size_t maxWaiting = 512;
    // Threads that decide answers (they never wait on a client).
    std::size_t workers = 8;
    // Requests answered on one connection before it is closed.
    std::size_t requestsPerConnection = 100;
  };

  // Binds to host:port (port 0 picks a free one) and listens with the
  // system's largest backlog, so a burst of clients waits to be accepted
  // instead of being turned away.
  static Result<std::unique_ptr<PageServer>> bind(const Bundle& bundle, const std::string& host, int port,
                                                  Limits limits, Route route = {});
  static Result<std::unique_ptr<PageServer>> bind(const Bundle& bundle, const std::string& host, int port) {
    return bind(bundle, host, port, Limits{});
  }
  ~PageServer();

  int port() const { return port_; }

  // Serves until stop() is called from another thread (also before run()).
  void run();
  void stop();

  struct Impl;

 private:
  PageServer() = default;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

}  // namespace zelvor
