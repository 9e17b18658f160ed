// The update facility against a real HTTP server on loopback, the real HTTP
// client and real signatures (libsodium, and Debian's minisign when present).
#include <httplib.h>
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "minisign.h"
#include "semver.h"
#include "test_support.h"
#include "update_manifest.h"
#include "updater.h"

namespace fs = std::filesystem;
using namespace zelvor;

namespace {

// A minisign key pair made with libsodium, and signature files in the format.
struct SigningKey {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  std::string keyId;

  SigningKey() {
    if (sodium_init() < 0) std::abort();
    crypto_sign_keypair(pk, sk);
    keyId.resize(8);
    randombytes_buf(keyId.data(), 8);
  }

  std::string publicKeyFile() const {
    const std::string raw = "Ed" + keyId + std::string(reinterpret_cast<const char*>(pk), sizeof pk);
    return "untrusted comment: minisign public key 0000000000000000\n" + minisign::base64Encode(raw) + "\n";
  }
  std::string setting() const { return minisign::base64Encode(publicKeyFile()); }

  std::string detached(std::string_view message) const {
    std::string sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.data()), message.size(), sk);
    return sig;
  }

  std::string signatureFile(std::string_view data, bool prehashed = true, std::string trusted = "timestamp:1 file:x") const {
    std::string message(data);
    if (prehashed) {
      unsigned char hash[crypto_generichash_BYTES_MAX];
      crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
      message.assign(reinterpret_cast<const char*>(hash), sizeof hash);
    }
    const std::string sig = detached(message);
    const std::string line = std::string(prehashed ? "ED" : "Ed") + keyId + sig;
    return "untrusted comment: signature from minisign secret key\n" + minisign::base64Encode(line) +
           "\ntrusted comment: " + trusted + "\n" + minisign::base64Encode(detached(sig + trusted)) + "\n";
  }
};

TEST(SemVer, OrderAndForms) {
  const std::pair<const char*, const char*> lower[] = {
      {"0.1.0", "0.2.0"}, {"0.1.0", "0.1.1"}, {"0.9.9", "1.0.0"}, {"0.1.0", "0.10.0"},
      {"1.0.0-rc.1", "1.0.0"}, {"1.0.0-alpha", "1.0.0-alpha.1"}, {"1.0.0-alpha.2", "1.0.0-alpha.10"},
      {"1.0.0-2", "1.0.0-alpha"},
  };
  for (const auto& [a, b] : lower) {
    EXPECT_LT(compare(*SemVer::parse(a), *SemVer::parse(b)), 0) << a << " < " << b;
    EXPECT_GT(compare(*SemVer::parse(b), *SemVer::parse(a)), 0) << b << " > " << a;
  }
  EXPECT_EQ(compare(*SemVer::parse("v0.1.0"), *SemVer::parse("0.1.0+build.7")), 0);
  for (const char* bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-01", "latest"}) {
    EXPECT_FALSE(SemVer::parse(bad)) << bad;
  }
}

TEST(UpdateManifest, ShapesAndErrors) {
  auto withPlatforms = update::parseManifest(R"({"version":"v0.2.0","notes":"n","pub_date":"2026-12-01T10:00:00Z",
    "platforms":{"linux-x86_64":{"url":"http://x/z","signature":"c2ln"}}})");
  ASSERT_TRUE(withPlatforms) << withPlatforms.error().message;
  EXPECT_EQ(withPlatforms->version.toString(), "0.2.0");
  EXPECT_EQ(*withPlatforms->pubDate, "2026-12-01T10:00:00Z");
  EXPECT_EQ(update::pickPlatform(*withPlatforms, "linux", "x86_64", "bin")->url, "http://x/z");
  EXPECT_FALSE(update::pickPlatform(*withPlatforms, "windows", "x86_64", "msi"));

  auto flat = update::parseManifest(R"({"version":"0.2.0","url":"http://x/flat","signature":"c2ln"})");
  ASSERT_TRUE(flat);
  EXPECT_EQ(update::pickPlatform(*flat, "windows", "x86_64", "msi")->url, "http://x/flat");

  auto both = update::parseManifest(R"({"version":"0.2.0","platforms":{
    "windows-x86_64":{"url":"plain","signature":"s"},"windows-x86_64-msi":{"url":"full","signature":"s"}}})");
  EXPECT_EQ(update::pickPlatform(*both, "windows", "x86_64", "msi")->url, "full");

  const std::pair<const char*, const char*> errors[] = {
      {"<html>oops</html>", "failed to deserialize update response:"},
      {"[]", "failed to deserialize update response:"},
      {R"({"platforms":{}})", "missing field `version`"},
      {R"({"version":"two","url":"u","signature":"s"})", "invalid version"},
      {R"({"version":"0.2.0","pub_date":"01/12/2026","url":"u","signature":"s"})", "invalid value for `pub_date`:"},
      {R"({"version":"0.2.0","pub_date":"2026-02-30T00:00:00Z","url":"u","signature":"s"})", "invalid value for `pub_date`:"},
      {R"({"version":"0.2.0","signature":"s"})", "missing field `url`"},
      {R"({"version":"0.2.0","platforms":{"linux-x86_64":{"url":"u"}}})", "missing field `signature`"},
  };
  for (const auto& [body, message] : errors) {
    auto parsed = update::parseManifest(body);
    ASSERT_FALSE(parsed) << body;
    EXPECT_NE(parsed.error().message.find(message), std::string::npos) << parsed.error().message;
    EXPECT_EQ(parsed.error().message.rfind("failed to deserialize update response: ", 0), 0u) << body;
  }
  for (const char* good : {"2026-07-30T15:18:15+00:00", "2026-07-30t15:18:15.123z", "2024-02-29T00:00:00-05:45"}) {
    EXPECT_TRUE(update::isRfc3339(good)) << good;
  }
}

TEST(UpdateManifest, PlaceholdersAreFilledInBothForms) {
  EXPECT_EQ(update::fillPlaceholders("https://h/u/{{target}}/{{arch}}/{{current_version}}?k=%7B%7Bbundle_type%7D%7D",
                                     {"0.1.0", "linux", "x86_64", "bin"}),
            "https://h/u/linux/x86_64/0.1.0?k=bin");
}

TEST(Minisign, VerifiesBothFormsAndRefusesEveryFault) {
  const SigningKey key;
  const SigningKey other;
  const std::string data = "installer bytes \x01\x02";
  auto pub = minisign::parseEncodedPublicKey(key.setting());
  ASSERT_TRUE(pub) << pub.error().message;
  EXPECT_EQ(*minisign::verify(*pub, key.signatureFile(data), data), "timestamp:1 file:x");
  EXPECT_TRUE(minisign::verify(*pub, key.signatureFile(data, false), data));

  std::string tamperedData = data;
  tamperedData[0] ^= 1;
  std::string forgedComment = key.signatureFile(data);
  forgedComment.replace(forgedComment.find("timestamp:1"), 11, "timestamp:2");
  SigningKey sameIdOtherKey;
  sameIdOtherKey.keyId = key.keyId;
  const std::pair<std::string, std::string> faults[] = {
      {key.signatureFile(tamperedData), "does not match"},
      {other.signatureFile(data), "another key"},
      {sameIdOtherKey.signatureFile(data), "does not match"},
      {forgedComment, "trusted comment"},
      {"untrusted comment: x\nnot base64!\ntrusted comment: y\nAAAA\n", "bad signature line"},
      {"garbage", "not a minisign signature file"},
  };
  for (const auto& [file, reason] : faults) {
    auto result = minisign::verify(*pub, file, data);
    ASSERT_FALSE(result) << reason;
    EXPECT_NE(result.error().message.find(reason), std::string::npos) << result.error().message;
  }
  EXPECT_FALSE(minisign::parseEncodedPublicKey("not base64"));
  EXPECT_FALSE(minisign::parseEncodedPublicKey(minisign::base64Encode("untrusted comment: x\nAAAA\n")));
}

TEST(Minisign, AcceptsSignaturesOfTheMinisignTool) {
  if (std::system("command -v minisign >/dev/null 2>&1") != 0) GTEST_SKIP() << "minisign is not installed";
  const fs::path dir = fs::temp_directory_path() / ("zelvor-minisign-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string d = dir.string();
  {
    std::ofstream(dir / "file.bin", std::ios::binary) << "a real installer";
  }
  ASSERT_EQ(std::system(("minisign -G -W -f -p " + d + "/k.pub -s " + d + "/k.key >/dev/null 2>&1").c_str()), 0);
  ASSERT_EQ(std::system(("minisign -S -s " + d + "/k.key -m " + d + "/file.bin -t 'file:file.bin' >/dev/null 2>&1").c_str()), 0);
  auto pub = minisign::parsePublicKey(test::readFile(dir / "k.pub"));
  ASSERT_TRUE(pub) << pub.error().message;
  auto verified = minisign::verify(*pub, test::readFile(dir / "file.bin.minisig"), "a real installer");
  EXPECT_TRUE(verified) << (verified ? "" : verified.error().message);
  EXPECT_FALSE(minisign::verify(*pub, test::readFile(dir / "file.bin.minisig"), "a real installer!"));
  fs::remove_all(dir);
}

TEST(Install, MsiexecCommandLine) {
  EXPECT_EQ(update::msiexecCommandLine("C:\\Windows\\System32", "C:\\Temp\\z\\Zelvor_0.2.0_x64_en-US.msi"),
            "\"C:\\Windows\\System32\\msiexec.exe\" /i \"C:\\Temp\\z\\Zelvor_0.2.0_x64_en-US.msi\" /passive "
            "/promptrestart AUTOLAUNCHAPP=True");
  EXPECT_NE(update::msiexecCommandLine("C:\\W\\", "p.msi", "basicUi").find(" /qb+ "), std::string::npos);
  EXPECT_NE(update::msiexecCommandLine("C:\\W", "p.msi", "quiet").find(" /quiet "), std::string::npos);
}

// --- against a loopback endpoint ------------------------------------------------

class Endpoint {
 public:
  Endpoint() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      accepts_.push_back(req.get_header_value("Accept"));
      const auto it = routes_.find(req.path);
      if (it == routes_.end()) {
        res.status = 404;
        return;
      }
      res.status = it->second.first;
      res.set_content(it->second.second, "application/octet-stream");
    });
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~Endpoint() {
    server_.stop();
    thread_.join();
  }
  void answer(const std::string& path, int status, std::string body) { routes_[path] = {status, std::move(body)}; }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  const std::vector<std::string>& accepts() const { return accepts_; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::map<std::string, std::pair<int, std::string>> routes_;
  std::vector<std::string> accepts_;
};

std::string elf(std::string_view tail) { return std::string("\x7f" "ELF", 4) + std::string(tail); }

TEST(UpdateFlow, TableOfEndpointAnswers) {
  const SigningKey key;
  const SigningKey stranger;
  Endpoint endpoint;
  const std::string program = elf("new program 0.2.0");
  endpoint.answer("/files/zelvor", 200, program);
  endpoint.answer("/files/tampered", 200, elf("new program 0.2.0 with a change"));
  const auto manifest = [&](const std::string& version, const std::string& platform, const std::string& file,
                            const SigningKey& signer, const std::string& signedBytes) {
    return "{\"version\":\"" + version + "\",\"platforms\":{\"" + platform + "\":{\"url\":\"" + endpoint.url(file) +
           "\",\"signature\":\"" + minisign::base64Encode(signer.signatureFile(signedBytes)) + "\"}}}";
  };
  endpoint.answer("/none", 204, "");
  endpoint.answer("/same", 200, manifest("0.1.0", "linux-x86_64", "/files/zelvor", key, program));
  endpoint.answer("/plain-platform", 200, manifest("0.2.0", "linux-x86_64", "/files/zelvor", key, program));
  endpoint.answer("/other-platform", 200, manifest("0.2.0", "windows-x86_64", "/files/zelvor", key, program));
  endpoint.answer("/flat", 200, "{\"version\":\"0.2.0\",\"url\":\"" + endpoint.url("/files/zelvor") +
                                    "\",\"signature\":\"" + minisign::base64Encode(key.signatureFile(program)) + "\"}");
  endpoint.answer("/bad-date", 200, R"({"version":"0.2.0","pub_date":"yesterday","url":"u","signature":"s"})");
  endpoint.answer("/not-json", 200, "<!DOCTYPE html><p>maintenance</p>");
  endpoint.answer("/broken", 500, "error");
  endpoint.answer("/stranger", 200, manifest("0.2.0", "linux-x86_64", "/files/zelvor", stranger, program));
  endpoint.answer("/tampered", 200, manifest("0.2.0", "linux-x86_64", "/files/tampered", key, program));

  struct Case {
    const char* name;
    std::vector<std::string> endpoints;
    std::string offered;    // "" = no update
    std::string checkError;
    std::string downloadError;
  };
  const Case cases[] = {
      {"204 means no update", {"/none"}, "", "", ""},
      {"equal version is not an update", {"/same"}, "", "", ""},
      {"plain platform key is used", {"/plain-platform"}, "0.2.0", "", ""},
      {"flat shape", {"/flat"}, "0.2.0", "", ""},
      {"no entry for this platform", {"/other-platform"}, "", "linux-x86_64-bin", ""},
      {"bad pub_date", {"/bad-date"}, "", "invalid value for `pub_date`:", ""},
      {"not JSON", {"/not-json"}, "", "failed to deserialize update response:", ""},
      {"first endpoint fails, second answers", {"/broken", "/plain-platform"}, "0.2.0", "", ""},
      {"unreachable endpoint, second answers", {"http://127.0.0.1:1/x", "/flat"}, "0.2.0", "", ""},
      {"every endpoint fails", {"/broken", "/missing"}, "", "did not respond with a successful status code", ""},
      {"signature from another key", {"/stranger"}, "0.2.0", "", "another key"},
      {"tampered download", {"/tampered"}, "0.2.0", "", "does not match"},
  };
  for (const Case& c : cases) {
    update::Settings settings{{}, key.setting(), "0.1.0", "linux", "x86_64", "bin"};
    for (const std::string& e : c.endpoints) settings.endpoints.push_back(e.starts_with("http") ? e : endpoint.url(e));
    CurlHttpClient http;
    auto offer = update::check(settings, http);
    if (!c.checkError.empty()) {
      ASSERT_FALSE(offer) << c.name;
      EXPECT_NE(offer.error().message.find(c.checkError), std::string::npos) << c.name << ": " << offer.error().message;
      continue;
    }
    ASSERT_TRUE(offer) << c.name << ": " << offer.error().message;
    if (c.offered.empty()) {
      EXPECT_FALSE(*offer) << c.name;
      continue;
    }
    ASSERT_TRUE(*offer) << c.name;
    EXPECT_EQ((*offer)->version, c.offered) << c.name;
    auto bytes = update::downloadVerified(**offer, settings, http);
    if (c.downloadError.empty()) {
      ASSERT_TRUE(bytes) << c.name << ": " << bytes.error().message;
      EXPECT_EQ(*bytes, program) << c.name;
    } else {
      ASSERT_FALSE(bytes) << c.name;
      EXPECT_NE(bytes.error().message.find(c.downloadError), std::string::npos) << c.name << ": " << bytes.error().message;
    }
  }
  ASSERT_FALSE(endpoint.accepts().empty());
  EXPECT_EQ(endpoint.accepts().front(), "application/json");
  EXPECT_NE(std::find(endpoint.accepts().begin(), endpoint.accepts().end(), "application/octet-stream"),
            endpoint.accepts().end());
}

class InstallFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zelvor-install-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    exe_ = dir_ / "zelvor";
    std::ofstream(exe_, std::ios::binary) << elf("old program 0.1.0");
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_, exe_;
};

TEST_F(InstallFolder, AGoodUpdateReplacesTheProgram) {
  const SigningKey key;
  Endpoint endpoint;
  const std::string program = elf("new program 0.2.0");
  endpoint.answer("/files/zelvor", 200, program);
  endpoint.answer("/update.json", 200,
                  "{\"version\":\"0.2.0\",\"notes\":\"fixes\",\"platforms\":{\"linux-x86_64-bin\":{\"url\":\"" +
                      endpoint.url("/files/zelvor") + "\",\"signature\":\"" +
                      minisign::base64Encode(key.signatureFile(program)) + "\"}}}");
  update::Service service({{endpoint.url("/update.json")}, key.setting(), "0.1.0", "linux", "x86_64", "bin"}, exe_);
  auto checked = service.check();
  ASSERT_TRUE(checked) << checked.error().message;
  EXPECT_EQ((*checked)["version"], "0.2.0");
  EXPECT_EQ((*checked)["notes"], "fixes");
  auto installed = service.downloadAndInstall();
  ASSERT_TRUE(installed) << installed.error().message;
  EXPECT_EQ(test::readFile(exe_), program);
  EXPECT_EQ(fs::status(exe_).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& item : fs::directory_iterator(dir_)) ++files;
  EXPECT_EQ(files, 1u) << "no leftovers beside the program";
}

TEST_F(InstallFolder, NothingIsReplacedWhenAnythingIsWrong) {
  const SigningKey key;
  const SigningKey stranger;
  Endpoint endpoint;
  const std::string program = elf("new program 0.2.0");
  endpoint.answer("/files/zelvor", 200, program);
  endpoint.answer("/files/script", 200, "#!/bin/sh\necho not a program\n");
  const auto manifestFor = [&](const std::string& file, const std::string& signature) {
    return "{\"version\":\"0.2.0\",\"url\":\"" + endpoint.url(file) + "\",\"signature\":\"" +
           minisign::base64Encode(signature) + "\"}";
  };
  endpoint.answer("/stranger.json", 200, manifestFor("/files/zelvor", stranger.signatureFile(program)));
  endpoint.answer("/script.json", 200, manifestFor("/files/script", key.signatureFile("#!/bin/sh\necho not a program\n")));
  const std::string before = test::readFile(exe_);
  for (const char* path : {"/stranger.json", "/script.json"}) {
    update::Service service({{endpoint.url(path)}, key.setting(), "0.1.0", "linux", "x86_64", "bin"}, exe_);
    ASSERT_TRUE(service.check()) << path;
    EXPECT_FALSE(service.downloadAndInstall()) << path;
    EXPECT_EQ(test::readFile(exe_), before) << path;
  }
  update::Service unchecked({{endpoint.url("/none")}, key.setting(), "0.1.0", "linux", "x86_64", "bin"}, exe_);
  EXPECT_FALSE(unchecked.install());
  EXPECT_FALSE(update::replaceExecutable(dir_ / "missing-folder" / "zelvor", program));
}

// A folder this user cannot write to. File modes do not stop root, so as root
// the folder is also made immutable; false when neither can be done here.
bool makeReadOnly(const fs::path& folder) {
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  if (::geteuid() != 0) return true;
  return std::system(("chattr +i '" + folder.string() + "' 2>/dev/null").c_str()) == 0;
}

void makeWritable(const fs::path& folder) {
  if (::geteuid() == 0) {
    [[maybe_unused]] const int status = std::system(("chattr -i '" + folder.string() + "' 2>/dev/null").c_str());
  }
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
}

TEST_F(InstallFolder, AProgramThatCannotReplaceItselfIsToldOfTheUpdateAndLeftAlone) {
  const SigningKey key;
  Endpoint endpoint;
  const std::string program = elf("new program 0.2.0");
  endpoint.answer("/files/zelvor", 200, program);
  endpoint.answer("/update.json", 200,
                  "{\"version\":\"0.2.0\",\"url\":\"" + endpoint.url("/files/zelvor") + "\",\"signature\":\"" +
                      minisign::base64Encode(key.signatureFile(program)) + "\"}");
  const update::Settings settings{{endpoint.url("/update.json")}, key.setting(), "0.1.0", "linux", "x86_64", "bin"};

  EXPECT_FALSE(update::replaceBlocked(exe_)) << "a program in the user's own folder updates itself";
  auto packaged = update::replaceBlocked("/usr/bin/../bin/zelvor");
  ASSERT_TRUE(packaged);
  EXPECT_NE(packaged->find("package manager"), std::string::npos) << *packaged;

  const std::string before = test::readFile(exe_);
  if (!makeReadOnly(dir_)) GTEST_SKIP() << "cannot make a folder read-only for root here";
  update::Service service(settings, exe_);
  auto checked = service.check();
  makeWritable(dir_);
  ASSERT_TRUE(checked) << checked.error().message;
  EXPECT_EQ((*checked)["version"], "0.2.0") << "the check still reports the newer version";
  EXPECT_EQ((*checked)["installable"], false);
  ASSERT_TRUE(makeReadOnly(dir_));
  auto installed = service.downloadAndInstall();
  makeWritable(dir_);
  ASSERT_FALSE(installed);
  EXPECT_NE(installed.error().message.find("cannot be replaced by this user"), std::string::npos)
      << installed.error().message;
  EXPECT_EQ(test::readFile(exe_), before);
  EXPECT_EQ(std::count(endpoint.accepts().begin(), endpoint.accepts().end(), "application/octet-stream"), 0)
      << "nothing is downloaded for a program that cannot take it";
}

TEST(UpdateFlow, BuildWithoutAKeyRefusesToDownload) {
  update::Offer offer{"0.2.0", {}, {}, {"http://127.0.0.1:1/x", "c2ln"}};
  CurlHttpClient http;
  auto result = update::downloadVerified(offer, {{"http://127.0.0.1:1/"}, "", "0.1.0", "linux", "x86_64", "bin"}, http);
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().message.find("not configured"), std::string::npos);
}

}  // namespace
