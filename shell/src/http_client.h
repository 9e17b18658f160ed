// The update facility's HTTP client (libcurl): GET with an Accept header.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "result.h"

namespace zelvor {

struct HttpResponse {
  long status = 0;
  std::string body;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Transport failures are errors; any HTTP status is a response.
  virtual Result<HttpResponse> get(const std::string& url, const std::string& accept, std::size_t maxBytes) = 0;
};

class CurlHttpClient final : public HttpClient {
 public:
  // `cancelled` may be set from another thread to abort a transfer.
  explicit CurlHttpClient(const std::atomic<bool>* cancelled = nullptr) : cancelled_(cancelled) {}
  Result<HttpResponse> get(const std::string& url, const std::string& accept, std::size_t maxBytes) override;

 private:
  const std::atomic<bool>* cancelled_;
};

}  // namespace zelvor
