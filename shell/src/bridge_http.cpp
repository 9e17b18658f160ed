#include "bridge_http.h"

#include <sodium.h>

#include <future>

#include "address.h"
#include "config.h"

namespace zelvor::bridge {
namespace {

// Compares in time that does not depend on where the texts first differ.
bool sameKey(std::string_view given, std::string_view key) {
  return given.size() == key.size() && sodium_memcmp(given.data(), key.data(), key.size()) == 0;
}

HttpAnswer answerOf(const Result<Json>& result) {
  if (result) return {200, Json{{"ok", true}, {"value", *result}}.dump()};
  const Error& error = result.error();
  const int status = error.kind == ErrorKind::Refused ? 403
                     : error.kind == ErrorKind::Invalid ? 400
                     : error.kind == ErrorKind::NotFound ? 404
                                                         : 502;
  return {status, Json{{"ok", false}, {"kind", std::string(toString(error.kind))}, {"error", error.message}}
                      .dump(-1, ' ', false, Json::error_handler_t::replace)};
}

}  // namespace

Result<std::string> makeKey() {
  if (sodium_init() < 0) return fail(ErrorKind::Unavailable, "bridge: libsodium failed to start");
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return std::string(hex);
}

Result<Json> HttpEndpoint::call(const http::RequestHead& head) const {
  const std::string_view host = std::string_view(origin_).substr(origin_.find("://") + 3);
  if (head.field("Host") != host) return fail(ErrorKind::Refused, "bridge: the request is not addressed to the program's origin");
  if (head.method != "POST") return fail(ErrorKind::Invalid, "bridge: calls are sent with POST");
  if (head.field("Origin") != origin_) return fail(ErrorKind::Refused, "bridge: calls are accepted only from the program's own pages");
  if (!sameKey(head.field(kKeyField).value_or(""), key_)) {
    return fail(ErrorKind::Refused, "bridge: the call does not carry this start's key");
  }
  const std::string request = percentDecode(head.field(kCallField).value_or(""));
  // The dispatcher may answer at once or from another thread much later.
  auto promise = std::make_shared<std::promise<Result<Json>>>();
  auto future = promise->get_future();
  dispatcher_.handle(Caller{std::string(config::kWindowLabel), origin_}, request,
                     [promise](Result<Json> result) { promise->set_value(std::move(result)); });
  try {
    return future.get();
  } catch (const std::future_error&) {
    // An operation that dropped its reply without giving it.
    return fail(ErrorKind::Unavailable, "bridge: the operation ended without an answer");
  }
}

std::optional<HttpAnswer> HttpEndpoint::answer(const http::RequestHead& head) const {
  const std::string_view path = head.target.substr(0, head.target.find('?'));
  if (path != kHttpPath) return std::nullopt;
  return answerOf(call(head));
}

}  // namespace zelvor::bridge
