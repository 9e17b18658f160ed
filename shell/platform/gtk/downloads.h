// Saves the web view's downloads into the user's download folder.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <set>
#include <string>

namespace zelvor::gtk {

class Downloads {
 public:
  using Report = std::function<void(const std::string& event, const std::string& detail)>;

  Downloads(std::string folder, Report report) : folder_(std::move(folder)), report_(std::move(report)) {}
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;

  void attach(WebKitWebContext* context);
  int active() const { return active_; }

  // The user's download folder ($XDG_DOWNLOAD_DIR, else ~/Downloads).
  static std::string defaultFolder();

 private:
  static void onStarted(WebKitWebContext*, WebKitDownload* download, gpointer self);
  static gboolean onDecideDestination(WebKitDownload* download, gchar* suggested, gpointer self);
  static void onFinished(WebKitDownload* download, gpointer self);
  static void onFailed(WebKitDownload* download, GError* error, gpointer self);

  std::string folder_;
  Report report_;
  std::set<std::string> reserved_;  // destinations handed out, not yet on disk
  int active_ = 0;
};

}  // namespace zelvor::gtk
