// The update facility: check the endpoints, download and verify the offered
// file, install it. Blocking calls; the window runs them off the main thread.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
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
  // Each request ends by these, however slowly its answer trickles in.
  std::chrono::milliseconds checkDeadline{30'000};
  std::chrono::milliseconds downloadDeadline{15 * 60'000};
  // The file name the publisher's trusted comment must give (`file:zelvor`):
  // a signature made for another of the publisher's files is no update.
  std::string fileName = "zelvor";
};

// What this build was configured with.
Settings builtInSettings();

// The system's part of the settings: `target`, `arch` and `bundleType`
// (Linux: one executable, "bin"; Windows: an installer package, "msi").
void describeSystem(Settings& settings);

struct Offer {
  std::string version;  // as the publisher signed it, not as the unsigned manifest claims
  std::optional<std::string> notes;
  std::optional<std::string> date;
  PlatformEntry entry;
};

// The version a publisher's trusted comment names, as in
// `version:0.2.0 file:zelvor` (items apart by spaces or tabs), once the
// comment names `fileName` as the file, and each of the two only once.
Result<SemVer> signedVersion(std::string_view trustedComment, std::string_view fileName);

// Nothing when the endpoint has nothing newer (or answers 204). An offer's
// version is the one its signature's trusted comment names, which must be
// newer than the running one.
Result<std::optional<Offer>> check(const Settings& settings, HttpClient& http);

// `zelvor --check-update`: asks the endpoints, says what it found on `out`
// (or why it failed on `err`) and gives the exit status.
int reportCheck(const Settings& settings, std::ostream& out, std::ostream& err);

// The offered file's bytes, only once its signature checks out and names a
// version newer than the running one.
Result<std::string> downloadVerified(const Offer& offer, const Settings& settings, HttpClient& http);

// A new private temporary folder, removed with all it holds when this goes.
class TempFolder {
 public:
  static Result<TempFolder> create();
  TempFolder(TempFolder&& other) noexcept;
  TempFolder& operator=(TempFolder&& other) noexcept;
  ~TempFolder();
  const std::filesystem::path& path() const { return path_; }
  // Keeps the folder and what it holds: someone else removes them.
  std::filesystem::path release();

 private:
  explicit TempFolder(std::filesystem::path path) : path_(std::move(path)) {}
  void remove() noexcept;
  std::filesystem::path path_;
};

struct SavedFile {
  TempFolder folder;
  std::filesystem::path file;
};

// The name to save a download under: the address's last part, cut short and
// made of plain characters; "update" when nothing is left.
std::string savedFileName(std::string_view url);

// Writes `bytes` as `fileName` into a new private temporary folder; the folder
// goes when the result does, and at once when writing fails.
Result<SavedFile> saveInNewTempFolder(std::string_view bytes, std::string_view fileName);

// Why the program file at `executable` must not be replaced by this run: its
// folder is not writable by this user, or it lies where the system's package
// manager installs (under /usr, not /usr/local), whose files only a new package
// may change. Nothing when an update may replace it.
std::optional<std::string> replaceBlocked(const std::filesystem::path& executable);

// Replaces the program file atomically: written beside it, synced, renamed
// over it (Linux).
Result<void> replaceExecutable(const std::filesystem::path& executable, std::string_view bytes);

// Installs a verified download in the system's way: on Linux it replaces
// the program file; on Windows it starts the Windows Installer on the
// package, which needs the program to end, and keeps the package for it.
Result<void> installDownloaded(const std::filesystem::path& executable, SavedFile& saved);

// State between the bridge calls of one program run.
class Service {
 public:
  Service(Settings settings, std::filesystem::path executable)
      : settings_(std::move(settings)), executable_(std::move(executable)) {}

  // One step at a time: a step asked for while another runs fails with
  // a Busy error. A new check or download drops the file of the last one.
  Result<bridge::Json> check();
  Result<bridge::Json> download();
  Result<bridge::Json> install();
  Result<bridge::Json> downloadAndInstall();

  void cancel() { cancelled_ = true; }
  // Called once an install has started (the Windows window then closes, so
  // that the installer can replace the program).
  void onInstalled(std::function<void()> afterInstall) { afterInstall_ = std::move(afterInstall); }
  const Settings& settings() const { return settings_; }

 private:
  Result<bridge::Json> checkStep();
  Result<bridge::Json> downloadStep();
  Result<bridge::Json> installStep();

  Settings settings_;
  std::filesystem::path executable_;
  std::atomic<bool> cancelled_{false};
  std::mutex running_;  // held for the length of a step
  std::mutex mutex_;    // guards the two below
  std::optional<Offer> offer_;
  std::optional<SavedFile> downloaded_;
  std::function<void()> afterInstall_;
};

// Runs `work` away from the page's thread and hands its result to `reply`
// back on it.
using Background = std::function<void(std::function<Result<bridge::Json>()> work, bridge::Reply reply)>;

// A page that asks again for the step under way gets that step's outcome;
// asking for another step meanwhile is refused as Busy.
void addUpdater(bridge::Dispatcher& dispatcher, Service& service, Background background);

}  // namespace zelvor::update
