#include "scheme.h"

#include <string>

#include "config.h"
#include "resolve.h"

namespace zelvor::gtk {
namespace {

void answer(WebKitURISchemeRequest* request, gpointer data) {
  const auto* bundle = static_cast<const Bundle*>(data);
  // The path arrives still percent-encoded and without query or fragment.
  const gchar* path = webkit_uri_scheme_request_get_path(request);
  auto served = resolve(*bundle, path ? path : "/");
  if (!served) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, served.error().message.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  auto* body = new std::string(std::move(served->body));
  const auto size = static_cast<gint64>(body->size());
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);

  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, served->contentType.c_str());
  // fetch() only sees a content type that is also among the headers.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", served->contentType.c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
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
