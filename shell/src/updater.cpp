#include "updater.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "config.h"
#include "minisign.h"

namespace zelvor::update {
namespace {

constexpr std::size_t kMaxManifest = 1u << 20;
constexpr std::size_t kMaxDownload = 1u << 30;

std::string errnoText() { return std::strerror(errno); }

// Writes all of `bytes` to `fd`; false on any failure.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string fileNameOf(const std::string& url) {
  std::string path = url.substr(0, url.find_first_of("?#"));
  const auto slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") name = "update";
  return name;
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
  settings.target = "linux";
  settings.arch = "x86_64";
  settings.bundleType = "bin";
  return settings;
}

Result<std::optional<Offer>> check(const Settings& settings, HttpClient& http) {
  if (settings.endpoints.empty()) return fail("updates are not configured in this build (no endpoint)");
  auto current = SemVer::parse(settings.currentVersion);
  if (!current) return std::unexpected(current.error());

  std::string lastError = "update endpoint did not respond with a successful status code";
  for (const std::string& endpoint : settings.endpoints) {
    const std::string url = fillPlaceholders(
        endpoint, {settings.currentVersion, settings.target, settings.arch, settings.bundleType});
    auto response = http.get(url, "application/json", kMaxManifest);
    if (!response) {
      lastError = response.error().message;
      continue;
    }
    if (response->status == 204) return std::optional<Offer>{};
    if (response->status < 200 || response->status > 299) {
      lastError = "update endpoint did not respond with a successful status code";
      continue;
    }
    auto manifest = parseManifest(response->body);
    if (!manifest) return std::unexpected(manifest.error());
    if (compare(manifest->version, *current) <= 0) return std::optional<Offer>{};
    auto entry = pickPlatform(*manifest, settings.target, settings.arch, settings.bundleType);
    if (!entry) return std::unexpected(entry.error());
    return std::optional<Offer>{Offer{manifest->versionText, manifest->notes, manifest->pubDate, *entry}};
  }
  return fail(lastError);
}

Result<std::string> downloadVerified(const Offer& offer, const Settings& settings, HttpClient& http) {
  auto key = minisign::parseEncodedPublicKey(settings.publicKey);
  if (!key) return fail("updates are not configured in this build: " + key.error().message);
  auto signatureFile = minisign::base64Decode(offer.entry.signature);
  if (!signatureFile) return fail("signature: the update's signature is not valid Base64");

  auto response = http.get(offer.entry.url, "application/octet-stream", kMaxDownload);
  if (!response) return std::unexpected(response.error());
  if (response->status < 200 || response->status > 299) {
    return fail("download failed with status " + std::to_string(response->status));
  }
  auto verified = minisign::verify(*key, *signatureFile, response->body);
  if (!verified) return std::unexpected(verified.error());
  return std::move(response->body);
}

Result<std::filesystem::path> saveInNewTempFolder(std::string_view bytes, std::string_view fileName) {
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "zelvor-update-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return fail("cannot create a temporary folder: " + errnoText());
  const std::filesystem::path path = std::filesystem::path(pattern) / std::string(fileName);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return fail("cannot write " + path.string() + ": " + errnoText());
  const bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) return fail("cannot write " + path.string() + ": " + errnoText());
  return path;
}

std::string msiexecCommandLine(std::string_view systemFolder, std::string_view packagePath,
                               std::string_view installMode) {
  std::string_view modeSwitch = "/passive";
  if (installMode == "basicUi") modeSwitch = "/qb+";
  if (installMode == "quiet") modeSwitch = "/quiet";
  std::string folder(systemFolder);
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return "\"" + folder + "\\msiexec.exe\" /i \"" + std::string(packagePath) + "\" " + std::string(modeSwitch) +
         " /promptrestart AUTOLAUNCHAPP=True";
}

std::optional<std::string> replaceBlocked(const std::filesystem::path& executable) {
  const std::filesystem::path path = executable.lexically_normal();
  const std::string text = path.string();
  if (text.starts_with("/usr/") && !text.starts_with("/usr/local/")) {
    return "the program at " + text + " was installed by the system's package manager";
  }
  const std::filesystem::path folder = path.parent_path();
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0) {
    return "the program at " + text + " cannot be replaced by this user (" + folder.string() + ": " +
           errnoText() + ")";
  }
  return std::nullopt;
}

Result<void> replaceExecutable(const std::filesystem::path& executable, std::string_view bytes) {
  if (bytes.size() < 4 || bytes.substr(0, 4) != "\x7f" "ELF") {
    return fail("the downloaded update is not a program for this system");
  }
  const std::filesystem::path folder = executable.parent_path();
  std::string temp = (folder / ("." + executable.filename().string() + ".update-XXXXXX")).string();
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return fail("cannot replace the program at " + executable.string() + ": " + errnoText());
  const bool written = writeAll(fd, bytes) && ::fchmod(fd, 0755) == 0 && ::fsync(fd) == 0;
  const std::string writeError = errnoText();
  ::close(fd);
  if (!written) {
    ::unlink(temp.c_str());
    return fail("cannot replace the program at " + executable.string() + ": " + writeError);
  }
  if (::rename(temp.c_str(), executable.c_str()) != 0) {
    const std::string renameError = errnoText();
    ::unlink(temp.c_str());
    return fail("cannot replace the program at " + executable.string() + ": " + renameError);
  }
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

Result<bridge::Json> Service::check() {
  CurlHttpClient http(&cancelled_);
  auto offer = update::check(settings_, http);
  if (!offer) return std::unexpected(offer.error());
  std::lock_guard lock(mutex_);
  offer_ = *offer;
  downloaded_.reset();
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

Result<bridge::Json> Service::download() {
  std::optional<Offer> offer;
  {
    std::lock_guard lock(mutex_);
    offer = offer_;
  }
  if (!offer) return fail("no update to download: check for one first");
  if (auto blocked = replaceBlocked(executable_)) return fail("update not installed: " + *blocked);
  CurlHttpClient http(&cancelled_);
  auto bytes = downloadVerified(*offer, settings_, http);
  if (!bytes) return std::unexpected(bytes.error());
  auto saved = saveInNewTempFolder(*bytes, fileNameOf(offer->entry.url));
  if (!saved) return std::unexpected(saved.error());
  std::lock_guard lock(mutex_);
  downloaded_ = *saved;
  return bridge::Json{{"version", offer->version}};
}

Result<bridge::Json> Service::install() {
  std::optional<std::filesystem::path> file;
  {
    std::lock_guard lock(mutex_);
    file = downloaded_;
  }
  if (!file) return fail("no verified update to install: download it first");
  if (auto blocked = replaceBlocked(executable_)) return fail("update not installed: " + *blocked);
  std::ifstream in(*file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in.good() && !in.eof()) return fail("cannot read the downloaded update");
  auto replaced = replaceExecutable(executable_, bytes);
  if (!replaced) return std::unexpected(replaced.error());
  std::error_code ec;
  std::filesystem::remove_all(file->parent_path(), ec);
  std::lock_guard lock(mutex_);
  downloaded_.reset();
  return bridge::Json(nullptr);
}

Result<bridge::Json> Service::downloadAndInstall() {
  auto downloaded = download();
  if (!downloaded) return downloaded;
  return install();
}

void addUpdater(bridge::Dispatcher& dispatcher, Service& service, Background background) {
  const auto operation = [&service, background](Result<bridge::Json> (Service::*method)()) {
    return [&service, background, method](const bridge::Json&, bridge::Reply reply) {
      background([&service, method] { return (service.*method)(); }, std::move(reply));
    };
  };
  dispatcher.add("update.check", operation(&Service::check));
  dispatcher.add("update.download", operation(&Service::download));
  dispatcher.add("update.install", operation(&Service::install));
  dispatcher.add("update.downloadAndInstall", operation(&Service::downloadAndInstall));
}

}  // namespace zelvor::update
