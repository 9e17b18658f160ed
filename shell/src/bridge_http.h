// The page bridge over loopback HTTP, for a window that is an outside
// browser (Edge in app mode on Windows) rather than a web view the shell
// embeds and can place a script into. A call is answered only when it
// comes from the program's own pages: the Host is the loopback origin's
// own (no DNS rebinding), the Origin is that origin (no other site in any
// browser), and it carries the key made at this start and handed to the
// window alone (no other process or user on the machine). Then the same
// dispatcher, with the same permission table, decides as in the embedded
// window.
//
// The call travels in request header fields (the JSON request
// percent-encoded), so the server still decides every answer from a
// request's head alone; and since a page of another origin cannot send such
// fields without a CORS preflight, which this endpoint never grants, a
// browser stops such a call before it is sent.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bridge.h"
#include "request_head.h"

namespace zelvor::bridge {

inline constexpr std::string_view kHttpPath = "/__zelvor/bridge";
inline constexpr std::string_view kKeyField = "X-Zelvor-Key";
inline constexpr std::string_view kCallField = "X-Zelvor-Call";

// 32 random bytes from the system's generator, as 64 hexadecimal digits.
Result<std::string> makeKey();

struct HttpAnswer {
  int status = 200;
  // {"ok":true,"value":…} or {"ok":false,"kind":"refused","error":"…"}
  std::string body;
};

class HttpEndpoint {
 public:
  // `origin` is "http://127.0.0.1:PORT": the one the pages are served on,
  // and the dispatcher's trusted origin.
  HttpEndpoint(const Dispatcher& dispatcher, std::string origin, std::string key)
      : dispatcher_(dispatcher), origin_(std::move(origin)), key_(std::move(key)) {}

  // Nothing for addresses other than the bridge's. Otherwise the call's
  // answer, once the operation has given it (an update step may take
  // minutes: the calling thread waits).
  std::optional<HttpAnswer> answer(const http::RequestHead& head) const;

 private:
  Result<Json> call(const http::RequestHead& head) const;
  const Dispatcher& dispatcher_;
  std::string origin_;
  std::string key_;
};

}  // namespace zelvor::bridge
