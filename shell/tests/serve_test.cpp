// The real program in --serve mode against a real HTTP client.
#include <httplib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "test_support.h"

namespace fs = std::filesystem;

namespace {

class ServeProcess {
 public:
  ServeProcess() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      close(fds[1]);
      execl(ZELVOR_BINARY, ZELVOR_BINARY, "--serve", "127.0.0.1:0", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    out_ = fdopen(fds[0], "r");
    char line[256] = {};
    if (out_ && std::fgets(line, sizeof line, out_)) {
      const std::string text(line);
      const auto colon = text.rfind(':');
      if (colon != std::string::npos) port_ = std::stoi(text.substr(colon + 1));
    }
  }
  ~ServeProcess() { stop(); }

  int port() const { return port_; }

  // Ends the server as Ctrl+C would; returns its exit status.
  int stop() {
    if (pid_ <= 0) return status_;
    kill(pid_, SIGINT);
    // A server that ignores the interrupt fails the test instead of hanging it.
    int raw = 0;
    bool ended = false;
    for (int i = 0; i < 100 && !ended; ++i) {
      ended = waitpid(pid_, &raw, WNOHANG) == pid_;
      if (!ended) usleep(100'000);
    }
    if (!ended) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &raw, 0);
    }
    pid_ = 0;
    if (out_) std::fclose(out_);
    out_ = nullptr;
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return status_;
  }

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
  int port_ = 0;
  int status_ = -1;
};

std::string encodePath(const std::string& key) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : key) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
      out.push_back(static_cast<char>(c));
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

class Serve : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(server_.port(), 0) << "no address printed";
    client_.set_connection_timeout(5);
  }
  ServeProcess server_;
  httplib::Client client_{"127.0.0.1", server_.port()};
};

TEST_F(Serve, EverySiteFileIsServedByteForByte) {
  std::size_t files = 0;
  for (const auto& item : fs::recursive_directory_iterator(ZELVOR_SITE_DIR)) {
    if (!item.is_regular_file()) continue;
    ++files;
    const std::string key = "/" + fs::relative(item.path(), ZELVOR_SITE_DIR).generic_string();
    auto res = client_.Get(encodePath(key));
    ASSERT_TRUE(res) << key;
    EXPECT_EQ(res->status, 200) << key;
    EXPECT_EQ(res->body, zelvor::test::readFile(item.path())) << key;
  }
  EXPECT_GT(files, 0u);
}

TEST_F(Serve, ResolutionAndContentTypesMatchTheWindow) {
  const std::string home = zelvor::test::readFile(std::string(ZELVOR_SITE_DIR) + "/index.html");
  for (const char* path : {"/", "/index.html", "/no/such/page", "/data.json?x=1", "/INDEX.HTML"}) {
    auto res = client_.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 200) << path;
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/html") << path;
    EXPECT_EQ(res->body, home) << path;
  }
}

TEST_F(Serve, HeadHasNoBodyAndOtherMethodsAre405) {
  auto head = client_.Head("/");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  EXPECT_TRUE(head->body.empty());
  EXPECT_EQ(head->get_header_value("Content-Type"), "text/html");

  auto post = client_.Post("/", "Name=x", "application/x-www-form-urlencoded");
  ASSERT_TRUE(post);
  EXPECT_EQ(post->status, 405);
  EXPECT_EQ(post->get_header_value("Allow"), "GET, HEAD");
  auto del = client_.Delete("/index.html");
  ASSERT_TRUE(del);
  EXPECT_EQ(del->status, 405);
}

TEST_F(Serve, InterruptEndsCleanly) { EXPECT_EQ(server_.stop(), 0); }

}  // namespace
