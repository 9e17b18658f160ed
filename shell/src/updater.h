// The update facility: check the endpoints, download and verify the offered
// file, install it. Blocking calls; the window runs them off the main thread.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bridge.h"
#include "http_client.h"
#include "result.h"
#include "update_manifest.h"

namespace zelvor::update {

struct Settings {
  std::vector<std::string> endpoints;
  std::string publicKey;  // Base64 of the minisign public-key file
  std::string currentVersion;
  std::string target;      // operating system: "linux", "windows"
  std::string arch;        // "x86_64"
  std::string bundleType;  // installer kind: "bin" (one executable), "msi"
};

// What this build was configured with.
Settings builtInSettings();

struct Offer {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> date;
  PlatformEntry entry;
};

// Nothing when the endpoint has nothing newer (or answers 204).
Result<std::optional<Offer>> check(const Settings& settings, HttpClient& http);

// The offered file's bytes, only once its signature checks out.
Result<std::string> downloadVerified(const Offer& offer, const Settings& settings, HttpClient& http);

// Writes `bytes` as `fileName` into a new private temporary folder.
Result<std::filesystem::path> saveInNewTempFolder(std::string_view bytes, std::string_view fileName);

// The Windows installer service's command line for a downloaded package.
std::string msiexecCommandLine(std::string_view systemFolder, std::string_view packagePath,
                               std::string_view installMode = "passive");

// Why the program file at `executable` must not be replaced by this run: its
// folder is not writable by this user, or it lies where the system's package
// manager installs (under /usr, not /usr/local), whose files only a new package
// may change. Nothing when an update may replace it.
std::optional<std::string> replaceBlocked(const std::filesystem::path& executable);

// Replaces the program file atomically: written beside it, synced, renamed over it.
Result<void> replaceExecutable(const std::filesystem::path& executable, std::string_view bytes);

// State between the bridge calls of one program run.
class Service {
 public:
  Service(Settings settings, std::filesystem::path executable)
      : settings_(std::move(settings)), executable_(std::move(executable)) {}

  Result<bridge::Json> check();
  Result<bridge::Json> download();
  Result<bridge::Json> install();
  Result<bridge::Json> downloadAndInstall();

  void cancel() { cancelled_ = true; }
  const Settings& settings() const { return settings_; }

 private:
  Settings settings_;
  std::filesystem::path executable_;
  std::atomic<bool> cancelled_{false};
  std::mutex mutex_;
  std::optional<Offer> offer_;
  std::optional<std::filesystem::path> downloaded_;
};

// Runs `work` away from the page's thread and hands its result to `reply`
// back on it.
using Background = std::function<void(std::function<Result<bridge::Json>()> work, bridge::Reply reply)>;

void addUpdater(bridge::Dispatcher& dispatcher, Service& service, Background background);

}  // namespace zelvor::update
