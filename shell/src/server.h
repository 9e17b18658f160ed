// `zelvor --serve`: the embedded bundle over HTTP, with the same resolution
// and content types as the window. Never touches the file system.
#pragma once

#include <memory>
#include <string>

#include "bundle.h"
#include "result.h"

namespace httplib {
class Server;
}

namespace zelvor {

class PageServer {
 public:
  // Binds to host:port (port 0 picks a free one).
  static Result<std::unique_ptr<PageServer>> bind(const Bundle& bundle, const std::string& host, int port);
  ~PageServer();

  int port() const { return port_; }
  const std::string& host() const { return host_; }

  // Serves until stop() is called from another thread.
  void run();
  void stop();

 private:
  PageServer() = default;
  std::unique_ptr<httplib::Server> server_;
  std::string host_;
  int port_ = 0;
};

}  // namespace zelvor
