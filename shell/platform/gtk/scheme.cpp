#include "scheme.h"

#include <string>

#include "config.h"
#include "gtk_ptr.h"
#include "resolve.h"

namespace zelvor::gtk {
namespace {

void finishWithError(WebKitURISchemeRequest* request, const Error& error) {
  // A damaged entry is the program's fault, not an address that is missing.
  const int code = error.kind == ErrorKind::NotFound ? G_IO_ERROR_NOT_FOUND : G_IO_ERROR_INVALID_DATA;
  GErrorPtr gerror(g_error_new_literal(G_IO_ERROR, code, error.message.c_str()));
  webkit_uri_scheme_request_finish_error(request, gerror.get());
}

// The engine takes no encoded body from a scheme handler, so a brotli entry
// is decoded here, once per request; an entry stored as it is goes out
// straight from the bundle, without a copy.
GBytesPtr bodyOf(const Bundle& bundle, const Bundle::Entry& entry, Error& error) {
  if (entry.stored) {
    if (auto intact = bundle.check(entry); !intact) {
      error = intact.error();
      return nullptr;
    }
    return GBytesPtr(g_bytes_new_static(entry.data.data(), entry.data.size()));
  }
  auto decoded = bundle.read(entry);
  if (!decoded) {
    error = decoded.error();
    return nullptr;
  }
  auto* body = new std::string(std::move(*decoded));
  return GBytesPtr(g_bytes_new_with_free_func(body->data(), body->size(),
                                              [](gpointer p) { delete static_cast<std::string*>(p); }, body));
}

void answer(WebKitURISchemeRequest* request, gpointer data) {
  const auto* bundle = static_cast<const Bundle*>(data);
  // The path arrives still percent-encoded and without query or fragment.
  const gchar* path = webkit_uri_scheme_request_get_path(request);
  auto located = locate(*bundle, path ? path : "/");
  if (!located) {
    finishWithError(request, located.error());
    return;
  }
  Error error;
  GBytesPtr bytes = bodyOf(*bundle, *located->entry, error);
  if (!bytes) {
    finishWithError(request, error);
    return;
  }
  const std::string contentType(located->contentType);
  const auto size = static_cast<gint64>(g_bytes_get_size(bytes.get()));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  webkit_uri_scheme_response_set_content_type(response.get(), contentType.c_str());
  // fetch() only sees a content type that is also among the headers.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", contentType.c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  soup_message_headers_append(headers, "ETag", ("\"" + std::string(located->entry->digest) + "\"").c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void registerBundleScheme(WebKitWebContext* context, const Bundle& bundle) {
  const std::string scheme(config::kScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), answer, const_cast<Bundle*>(&bundle), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace zelvor::gtk
