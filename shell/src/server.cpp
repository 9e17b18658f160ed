#include "server.h"

#include <httplib.h>

#include "resolve.h"

namespace zelvor {

Result<std::unique_ptr<PageServer>> PageServer::bind(const Bundle& bundle, const std::string& host, int port) {
  std::unique_ptr<PageServer> self(new PageServer());
  self->server_ = std::make_unique<httplib::Server>();
  self->host_ = host;
  // Answers are written as header then body; without this, delayed
  // acknowledgements hold every small answer back by some 40 ms.
  self->server_->set_tcp_nodelay(true);

  // Everything is answered before routing so that the raw request target is
  // decoded once, by the bundle's own rules.
  self->server_->set_pre_routing_handler([&bundle](const httplib::Request& req, httplib::Response& res) {
    if (req.method != "GET" && req.method != "HEAD") {
      res.status = 405;
      res.set_header("Allow", "GET, HEAD");
      res.set_content("method not allowed\n", "text/plain");
      return httplib::Server::HandlerResponse::Handled;
    }
    auto served = resolve(bundle, req.target.empty() ? req.path : req.target);
    if (!served) {
      res.status = 404;
      res.set_content(served.error().message + "\n", "text/plain");
      return httplib::Server::HandlerResponse::Handled;
    }
    res.status = 200;
    res.set_header("Cache-Control", "no-cache");
    res.set_content(std::move(served->body), served->contentType.c_str());
    return httplib::Server::HandlerResponse::Handled;
  });

  if (port == 0) {
    self->port_ = self->server_->bind_to_any_port(host);
    if (self->port_ <= 0) return fail("cannot listen on " + host + " (any port)");
  } else {
    if (!self->server_->bind_to_port(host, port)) {
      return fail("cannot listen on " + host + ":" + std::to_string(port));
    }
    self->port_ = port;
  }
  return self;
}

PageServer::~PageServer() = default;

void PageServer::run() { server_->listen_after_bind(); }

void PageServer::stop() { server_->stop(); }

}  // namespace zelvor
