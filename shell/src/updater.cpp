#include "updater.h"

#include <utility>

#include "config.h"
#include "minisign.h"
#include "untrusted_json.h"

namespace zelvor::update {
namespace {

constexpr std::size_t kMaxManifest = 1u << 20;
constexpr std::size_t kMaxDownload = 1u << 30;
constexpr std::size_t kMaxFileName = 64;
constexpr std::string_view kAlreadyRunning = "update: another update step is already running";
constexpr std::string_view kNoSuccess = "update endpoint did not respond with a successful status code";

// The publisher's signed word on the offered file: its version, newer than
// the running one.
Result<SemVer> newerSignedVersion(const minisign::PublicKey& key, std::string_view encodedSignature,
                                  const SemVer& current, std::string_view fileName,
                                  std::optional<std::string_view> data) {
  auto signatureFile = minisign::base64Decode(encodedSignature);
  if (!signatureFile) return fail(ErrorKind::Signature, "signature: the update's signature is not valid Base64");
  auto comment = data ? minisign::verify(key, *signatureFile, *data) : minisign::verifyTrustedComment(key, *signatureFile);
  if (!comment) return std::unexpected(comment.error());
  auto version = signedVersion(*comment, fileName);
  if (!version) return std::unexpected(version.error());
  if (compare(*version, current) <= 0) {
    return fail(ErrorKind::Signature, "signature: the signed version " + version->toString() + " is not newer than the running " +
                current.toString());
  }
  return version;
}

}  // namespace

Settings builtInSettings() {
  Settings settings;
  std::string list(config::kUpdateEndpoints);
  for (std::size_t start = 0; start <= list.size();) {
    const auto end = list.find(';', start);
    std::string item = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!item.empty()) settings.endpoints.push_back(item);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  settings.publicKey = std::string(config::kUpdatePublicKey);
  settings.currentVersion = std::string(config::kVersion);
  describeSystem(settings);
  return settings;
}

Result<SemVer> signedVersion(std::string_view trustedComment, std::string_view fileName) {
  constexpr std::string_view kVersion = "version:", kFile = "file:";
  std::optional<std::string_view> named, file;
  while (!trustedComment.empty()) {
    const auto start = trustedComment.find_first_not_of(" \t");
    if (start == std::string_view::npos) break;
    trustedComment.remove_prefix(start);
    const auto end = trustedComment.find_first_of(" \t");
    const std::string_view item = trustedComment.substr(0, end);
    trustedComment.remove_prefix(item.size());
    if (item.starts_with(kFile)) {
      if (file) return fail(ErrorKind::Signature, "signature: the trusted comment names more than one file");
      file = item.substr(kFile.size());
    }
    if (!item.starts_with(kVersion)) continue;
    if (named) return fail(ErrorKind::Signature, "signature: the trusted comment names more than one version");
    named = item.substr(kVersion.size());
  }
  if (file != fileName) {
    return fail(ErrorKind::Signature, "signature: the trusted comment names " +
                                          (file ? "the file " + printableCut(*file, 40) : std::string("no file")) +
                                          ", not " + std::string(fileName));
  }
  if (!named) {
    return fail(ErrorKind::Signature, "signature: the trusted comment names no version (sign with -t \"version:X.Y.Z file:NAME\")");
  }
  auto version = SemVer::parse(*named);
  if (!version) return fail(ErrorKind::Signature, "signature: the trusted comment's " + version.error().message);
  return version;
}

Result<std::optional<Offer>> check(const Settings& settings, HttpClient& http) {
  if (settings.endpoints.empty()) return fail(ErrorKind::Unavailable, "updates are not configured in this build (no endpoint)");
  // Without the key no offer could ever be trusted: ask no one.
  auto key = minisign::parseEncodedPublicKey(settings.publicKey);
  if (!key) return fail(ErrorKind::Unavailable, "updates are not configured in this build: " + key.error().message);
  auto current = SemVer::parse(settings.currentVersion);
  if (!current) return std::unexpected(current.error());

  std::vector<Error> failures;
  for (const std::string& endpoint : settings.endpoints) {
    const std::string url = fillPlaceholders(
        endpoint, {settings.currentVersion, settings.target, settings.arch, settings.bundleType});
    auto response = http.get(url, "application/json", {kMaxManifest, settings.checkDeadline});
    if (!response) {
      failures.push_back(response.error());
      continue;
    }
    if (response->status == 204) return std::optional<Offer>{};
    if (response->status < 200 || response->status > 299) {
      failures.push_back(Error{ErrorKind::NetworkStatus,
                               url + ": " + std::string(kNoSuccess) + " (" + std::to_string(response->status) + ")"});
      continue;
    }
    auto manifest = parseManifest(response->body);
    if (!manifest) return std::unexpected(manifest.error());
    if (compare(manifest->version, *current) <= 0) return std::optional<Offer>{};
    auto entry = pickPlatform(*manifest, settings.target, settings.arch, settings.bundleType);
    if (!entry) return std::unexpected(entry.error());
    // The manifest is unsigned; what the publisher signed decides.
    auto version = newerSignedVersion(*key, entry->signature, *current, settings.fileName, std::nullopt);
    if (!version) return std::unexpected(version.error());
    return std::optional<Offer>{Offer{version->toString(), manifest->notes, manifest->pubDate, *entry}};
  }
  if (failures.size() == 1) return std::unexpected(failures.front());
  // Endpoints that all failed the same way say so; mixed causes are a network failure.
  ErrorKind kind = failures.front().kind;
  std::string all = "every update endpoint failed: ";
  for (std::size_t i = 0; i < failures.size(); ++i) {
    if (failures[i].kind != kind) kind = ErrorKind::Network;
    all += (i ? "; " : "") + failures[i].message;
  }
  return fail(kind, all);
}

int reportCheck(const Settings& settings, std::ostream& out, std::ostream& err) {
  CurlHttpClient http;
  auto offer = check(settings, http);
  if (!offer) {
    err << "Update check failed: " << offer.error().message << "\n";
    return 1;
  }
  if (!*offer) {
    out << "No update available (running " << settings.currentVersion << ").\n";
  } else {
    out << "Update available: " << (*offer)->version << " (running " << settings.currentVersion << ")\n";
  }
  return 0;
}

Result<std::string> downloadVerified(const Offer& offer, const Settings& settings, HttpClient& http) {
  auto key = minisign::parseEncodedPublicKey(settings.publicKey);
  if (!key) return fail(ErrorKind::Unavailable, "updates are not configured in this build: " + key.error().message);
  auto current = SemVer::parse(settings.currentVersion);
  if (!current) return std::unexpected(current.error());
  if (!minisign::base64Decode(offer.entry.signature)) return fail(ErrorKind::Signature, "signature: the update's signature is not valid Base64");

  auto response = http.get(offer.entry.url, "application/octet-stream", {kMaxDownload, settings.downloadDeadline});
  if (!response) return std::unexpected(response.error());
  if (response->status < 200 || response->status > 299) {
    return fail(ErrorKind::NetworkStatus, "download failed with status " + std::to_string(response->status));
  }
  auto version = newerSignedVersion(*key, offer.entry.signature, *current, settings.fileName, response->body);
  if (!version) return std::unexpected(version.error());
  return std::move(response->body);
}

TempFolder::TempFolder(TempFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}

TempFolder& TempFolder::operator=(TempFolder&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

TempFolder::~TempFolder() { remove(); }

std::filesystem::path TempFolder::release() { return std::exchange(path_, {}); }

void TempFolder::remove() noexcept {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
  path_.clear();
}

std::string savedFileName(std::string_view url) {
  std::string_view path = url.substr(0, url.find_first_of("?#"));
  if (const auto slash = path.rfind('/'); slash != std::string_view::npos) path.remove_prefix(slash + 1);
  std::string name;
  for (const char c : path.substr(0, kMaxFileName)) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '-' || c == '_';
    name += plain ? c : '_';
  }
  if (name.find_first_not_of('.') == std::string::npos) name = "update";
  return name;
}

Result<bridge::Json> Service::check() {
  std::unique_lock running(running_, std::try_to_lock);
  if (!running) return fail(ErrorKind::Busy, std::string(kAlreadyRunning));
  return checkStep();
}

Result<bridge::Json> Service::download() {
  std::unique_lock running(running_, std::try_to_lock);
  if (!running) return fail(ErrorKind::Busy, std::string(kAlreadyRunning));
  return downloadStep();
}

Result<bridge::Json> Service::install() {
  std::unique_lock running(running_, std::try_to_lock);
  if (!running) return fail(ErrorKind::Busy, std::string(kAlreadyRunning));
  return installStep();
}

Result<bridge::Json> Service::downloadAndInstall() {
  std::unique_lock running(running_, std::try_to_lock);
  if (!running) return fail(ErrorKind::Busy, std::string(kAlreadyRunning));
  auto downloaded = downloadStep();
  if (!downloaded) return downloaded;
  return installStep();
}

Result<bridge::Json> Service::checkStep() {
  {
    // The file of an earlier offer has no use once the question is asked again.
    std::lock_guard lock(mutex_);
    offer_.reset();
    downloaded_.reset();
  }
  CurlHttpClient http(&cancelled_);
  auto offer = update::check(settings_, http);
  if (!offer) return std::unexpected(offer.error());
  std::lock_guard lock(mutex_);
  offer_ = *offer;
  if (!*offer) return bridge::Json(nullptr);
  bridge::Json answer = {{"available", true},
                         {"version", (*offer)->version},
                         {"currentVersion", settings_.currentVersion}};
  answer["notes"] = (*offer)->notes ? bridge::Json(*(*offer)->notes) : bridge::Json(nullptr);
  answer["date"] = (*offer)->date ? bridge::Json(*(*offer)->date) : bridge::Json(nullptr);
  // The page offers the new package instead when this copy cannot replace itself.
  answer["installable"] = !replaceBlocked(executable_);
  return answer;
}

Result<bridge::Json> Service::downloadStep() {
  std::optional<Offer> offer;
  {
    std::lock_guard lock(mutex_);
    offer = offer_;
    downloaded_.reset();
  }
  if (!offer) return fail(ErrorKind::Invalid, "no update to download: check for one first");
  if (auto blocked = replaceBlocked(executable_)) return fail(ErrorKind::Refused, "update not installed: " + *blocked);
  CurlHttpClient http(&cancelled_);
  auto bytes = downloadVerified(*offer, settings_, http);
  if (!bytes) return std::unexpected(bytes.error());
  auto saved = saveInNewTempFolder(*bytes, savedFileName(offer->entry.url));
  if (!saved) return std::unexpected(saved.error());
  std::lock_guard lock(mutex_);
  downloaded_ = std::move(*saved);
  return bridge::Json{{"version", offer->version}};
}

Result<bridge::Json> Service::installStep() {
  // Taken out: the folder goes when this step ends, installed or not.
  std::optional<SavedFile> saved;
  {
    std::lock_guard lock(mutex_);
    saved.swap(downloaded_);
  }
  if (!saved) return fail(ErrorKind::Invalid, "no verified update to install: download it first");
  if (auto blocked = replaceBlocked(executable_)) return fail(ErrorKind::Refused, "update not installed: " + *blocked);
  auto installed = installDownloaded(executable_, *saved);
  if (!installed) return std::unexpected(installed.error());
  if (afterInstall_) afterInstall_();
  return bridge::Json(nullptr);
}

void addUpdater(bridge::Dispatcher& dispatcher, Service& service, Background background) {
  struct InFlight {
    std::mutex mutex;
    std::string op;  // "" when no step runs
    std::vector<bridge::Reply> waiting;
  };
  auto inFlight = std::make_shared<InFlight>();
  const auto operation = [&service, background, inFlight](std::string op, Result<bridge::Json> (Service::*method)()) {
    return [&service, background, inFlight, op, method](const bridge::Json&, bridge::Reply reply) {
      bool refused = false;
      bool start = false;
      {
        std::lock_guard lock(inFlight->mutex);
        if (inFlight->op.empty()) {
          inFlight->op = op;
          start = true;
        }
        if (inFlight->op == op) {
          inFlight->waiting.push_back(std::move(reply));
        } else {
          refused = true;
        }
      }
      if (refused) {
        reply(fail(ErrorKind::Busy, std::string(kAlreadyRunning)));
        return;
      }
      if (!start) return;
      background([&service, method] { return (service.*method)(); }, [inFlight](Result<bridge::Json> result) {
        std::vector<bridge::Reply> waiting;
        {
          std::lock_guard lock(inFlight->mutex);
          waiting.swap(inFlight->waiting);
          inFlight->op.clear();
        }
        for (bridge::Reply& each : waiting) each(result);
      });
    };
  };
  dispatcher.add("update.check", operation("update.check", &Service::check));
  dispatcher.add("update.download", operation("update.download", &Service::download));
  dispatcher.add("update.install", operation("update.install", &Service::install));
  dispatcher.add("update.downloadAndInstall", operation("update.downloadAndInstall", &Service::downloadAndInstall));
}

}  // namespace zelvor::update
