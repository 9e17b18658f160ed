#include "downloads.h"

#include <filesystem>

#include "download_name.h"
#include "gtk_ptr.h"

namespace zelvor::gtk {

std::string Downloads::defaultFolder() {
  if (const gchar* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) return dir;
  return std::string(g_get_home_dir()) + "/Downloads";
}

void Downloads::attach(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(onStarted), this);
}

void Downloads::onStarted(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  auto* self = static_cast<Downloads*>(data);
  ++self->active_;
  g_signal_connect(download, "decide-destination", G_CALLBACK(onDecideDestination), self);
  g_signal_connect(download, "finished", G_CALLBACK(onFinished), self);
  g_signal_connect(download, "failed", G_CALLBACK(onFailed), self);
}

gboolean Downloads::onDecideDestination(WebKitDownload* download, gchar* suggested, gpointer data) {
  auto* self = static_cast<Downloads*>(data);
  std::error_code ec;
  std::filesystem::create_directories(self->folder_, ec);
  const std::string path = freeDownloadPath(self->folder_, suggested ? suggested : "", [self](const std::string& p) {
    std::error_code exists;
    return self->reserved_.count(p) > 0 || std::filesystem::exists(p, exists);
  });
  self->reserved_.insert(path);
  g_object_set_data_full(G_OBJECT(download), "zelvor-path", g_strdup(path.c_str()), g_free);
  GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, uri.get());
  return TRUE;
}

void Downloads::onFinished(WebKitDownload* download, gpointer data) {
  auto* self = static_cast<Downloads*>(data);
  const auto* path = static_cast<const char*>(g_object_get_data(G_OBJECT(download), "zelvor-path"));
  if (path) {
    self->reserved_.erase(path);
    // "finished" also follows "failed"; only a file that is there was saved.
    if (!g_object_get_data(G_OBJECT(download), "zelvor-failed")) self->report_("download", path);
  }
  --self->active_;
}

void Downloads::onFailed(WebKitDownload* download, GError* error, gpointer data) {
  auto* self = static_cast<Downloads*>(data);
  g_object_set_data(G_OBJECT(download), "zelvor-failed", GINT_TO_POINTER(1));
  self->report_("download-failed", error ? error->message : "unknown error");
}

}  // namespace zelvor::gtk
