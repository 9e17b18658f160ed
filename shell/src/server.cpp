#include "server.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "answer.h"
#include "connection_loop.h"
#include "http_rules.h"
#include "request_head.h"
#include "resolve.h"

namespace zelvor {
namespace {

std::string_view reasonOf(int status) {
  switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Unknown";
  }
}

// An answer being put together: status, header fields, body.
struct Reply {
  int status = 200;
  std::string fields;  // "Name: value\r\n" each
  std::span<const std::uint8_t> body;
  std::shared_ptr<const std::string> keep;
  bool sendsLength = true;  // a 304 names no length: it would claim the entry is empty

  void field(std::string_view name, std::string_view value) {
    fields.append(name).append(": ").append(value).append("\r\n");
  }
};

Reply textReply(int status, std::string text) {
  Reply reply;
  reply.status = status;
  reply.keep = std::make_shared<const std::string>(std::move(text));
  reply.body = {reinterpret_cast<const std::uint8_t*>(reply.keep->data()), reply.keep->size()};
  reply.field("Content-Type", "text/plain");
  return reply;
}

// The core's answer, with what only HTTP has: a Range is answered from the
// decoded bytes, the representation ranges refer to.
Reply replyTo(const Bundle& bundle, const Route& route, const http::RequestHead& head) {
  if (route) {
    if (auto routed = route(head)) {
      Reply reply = textReply(routed->status, std::move(routed->body));
      reply.fields.clear();
      reply.field("Content-Type", routed->contentType);
      reply.field("Cache-Control", "no-store");
      return reply;
    }
  }
  if (head.method != "GET" && head.method != "HEAD") {
    Reply reply = textReply(405, "method not allowed\n");
    reply.field("Allow", "GET, HEAD");
    return reply;
  }
  const auto rangeValue = head.field("Range");
  const auto ifRange = head.field("If-Range");
  bool ranged = rangeValue.has_value();
  if (ranged && ifRange) {
    auto located = locate(bundle, head.target);
    ranged = located && *ifRange == "\"" + std::string(located->entry->digest) + "\"";
  }
  auto answered = answer(bundle, {head.target, !ranged && http::acceptsBrotli(head.field("Accept-Encoding").value_or("")),
                                  head.field("If-None-Match").value_or("")});
  if (!answered) return textReply(httpStatus(answered.error().kind), answered.error().message + "\n");

  Reply reply;
  reply.field("Content-Type", answered->contentType);
  reply.field("Cache-Control", "no-cache");
  reply.field("Accept-Ranges", "bytes");
  if (!answered->entry->stored) reply.field("Vary", "Accept-Encoding");
  reply.field("ETag", answered->etag);
  if (!answered->encoding.empty()) reply.field("Content-Encoding", answered->encoding);
  if (answered->notModified) {
    reply.status = 304;
    reply.sendsLength = false;
    return reply;
  }
  reply.keep = std::move(answered->decoded);
  const std::uint64_t size = answered->body.size();
  const auto range = ranged ? http::parseRange(*rangeValue, size) : http::ByteRange{};
  switch (range.kind) {
    case http::ByteRange::Whole:
      reply.body = answered->body;
      break;
    case http::ByteRange::Part:
      reply.status = 206;
      reply.field("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                       std::to_string(range.first + range.length - 1) + "/" + std::to_string(size));
      reply.body = answered->body.subspan(range.first, range.length);
      break;
    case http::ByteRange::Unsatisfiable:
      reply.status = 416;
      reply.field("Content-Range", "bytes */" + std::to_string(size));
      break;
  }
  return reply;
}

// Head and body as they go out on the connection.
Output render(Reply reply, bool headOnly, bool close) {
  Output out;
  out.head = "HTTP/1.1 " + std::to_string(reply.status) + " " + std::string(reasonOf(reply.status)) + "\r\n";
  out.head += reply.fields;
  if (reply.sendsLength) out.head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  out.head += close ? "Connection: close\r\n\r\n" : "\r\n";
  if (!headOnly) {
    out.body = reply.body;
    out.keep = std::move(reply.keep);
  }
  out.close = close;
  return out;
}

}  // namespace

// The loop holds the sockets; complete heads go to a few workers, which
// decide the answer and hand the connection back to be written.
struct PageServer::Impl {
  Impl(const Bundle& bundle, net::Socket listener, Limits limits, Route route)
      : bundle_(bundle),
        limits_(limits),
        route_(std::move(route)),
        loop_(std::move(listener),
              {limits.headDeadline, limits.writeDeadline, limits.maxHeadBytes, limits.maxHeaderLines, limits.maxWaiting},
              [this](std::unique_ptr<Connection> connection) { enqueue(std::move(connection)); }) {
    for (std::size_t i = 0; i < std::max<std::size_t>(1, limits.workers); ++i) {
      workers_.emplace_back([this] { work(); });
    }
  }

  ~Impl() {
    loop_.stop();
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      queue_.clear();
    }
    wake_.notify_all();
    for (auto& worker : workers_) worker.join();
  }

  void enqueue(std::unique_ptr<Connection> connection) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      queue_.push_back(std::move(connection));
    }
    wake_.notify_one();
  }

  void work() {
    while (true) {
      std::unique_ptr<Connection> connection;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        connection = std::move(queue_.front());
        queue_.pop_front();
      }
      respond(*connection);
      loop_.add(std::move(connection));
    }
  }

  void respond(Connection& connection) {
    auto head = http::parseRequestHead(connection.head());
    if (!head) {
      // What follows a head that cannot be read for certain cannot be
      // found for certain either: answer and close.
      connection.output = render(textReply(httpStatus(head.error().kind), head.error().message + "\n"), false, true);
      return;
    }
    const bool last = ++connection.answered >= limits_.requestsPerConnection;
    // A body is never read, so the connection cannot carry another request.
    const bool close = last || head->bodyFollows || !head->keepAlive();
    connection.output = render(replyTo(bundle_, route_, *head), head->method == "HEAD", close);
  }

  const Bundle& bundle_;
  Limits limits_;
  Route route_;
  ConnectionLoop loop_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::unique_ptr<Connection>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

Result<std::unique_ptr<PageServer>> PageServer::bind(const Bundle& bundle, const std::string& host, int port,
                                                     Limits limits, Route route) {
  std::unique_ptr<PageServer> self(new PageServer());
  auto listener = net::listenOn(host, port, self->port_);
  if (!listener) return std::unexpected(listener.error());
  self->impl_ = std::make_unique<Impl>(bundle, std::move(*listener), limits, std::move(route));
  return self;
}

PageServer::~PageServer() = default;

void PageServer::run() { impl_->loop_.run(); }

void PageServer::stop() { impl_->loop_.stop(); }

}  // namespace zelvor
