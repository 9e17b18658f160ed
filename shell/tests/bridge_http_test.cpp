// The page bridge over loopback HTTP: who is answered, and how a refusal
// reads. The requests are the heads a browser, another site or another
// local process would send.
#include "bridge_http.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace {

using namespace zelvor::bridge;

constexpr const char* kOrigin = "http://127.0.0.1:47251";
constexpr const char* kKey = "6b1e0c1f9d2a4e7b8c3d5f60718293a4b5c6d7e8f9012345678901234567890a";
// {"op":"app.version"} as the page's script sends it.
constexpr const char* kVersionCall = "%7B%22op%22%3A%22app.version%22%7D";

struct Request {
  std::string method = "POST";
  std::string target = "/__zelvor/bridge";
  std::string host = "127.0.0.1:47251";
  std::string origin = kOrigin;
  std::string key = kKey;
  std::string call = kVersionCall;

  std::string head() const {
    std::string text = method + " " + target + " HTTP/1.1\r\n";
    if (!host.empty()) text += "Host: " + host + "\r\n";
    if (!origin.empty()) text += "Origin: " + origin + "\r\n";
    if (!key.empty()) text += "X-Zelvor-Key: " + key + "\r\n";
    if (!call.empty()) text += "X-Zelvor-Call: " + call + "\r\n";
    return text + "Content-Length: 0\r\n\r\n";
  }
};

struct Fixture {
  Dispatcher dispatcher{kOrigin};
  HttpEndpoint endpoint{dispatcher, kOrigin, kKey};
  Fixture() { addAppInfo(dispatcher); }

  std::optional<HttpAnswer> ask(const Request& request) const {
    const std::string text = request.head();
    auto head = zelvor::http::parseRequestHead(text);
    EXPECT_TRUE(head.has_value()) << text;
    return endpoint.answer(*head);
  }
};

TEST(BridgeHttp, TheProgramsOwnPageWithTheKeyIsAnswered) {
  const Fixture fixture;
  const auto answer = fixture.ask(Request{});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(Json::parse(answer->body), Json({{"ok", true}, {"value", "0.1.0"}}));
}

TEST(BridgeHttp, EveryoneElseIsRefusedWithTheKind) {
  const Fixture fixture;
  struct Case {
    const char* what;
    Request request;
    int status;
    const char* kind;
  };
  const auto with = [](auto change) {
    Request request;
    change(request);
    return request;
  };
  const Case cases[] = {
      {"no key", with([](Request& r) { r.key.clear(); }), 403, "refused"},
      {"a wrong key", with([](Request& r) { r.key.back() = r.key.back() == '0' ? '1' : '0'; }), 403, "refused"},
      {"a key cut short", with([](Request& r) { r.key.pop_back(); }), 403, "refused"},
      {"no Origin (another process)", with([](Request& r) { r.origin.clear(); }), 403, "refused"},
      {"another site's Origin", with([](Request& r) { r.origin = "https://example.com"; }), 403, "refused"},
      {"another local port's Origin", with([](Request& r) { r.origin = "http://127.0.0.1:8080"; }), 403, "refused"},
      {"the origin by name", with([](Request& r) { r.origin = "http://localhost:47251"; }), 403, "refused"},
      {"a rebound host name", with([](Request& r) { r.host = "attacker.example:47251"; }), 403, "refused"},
      {"another port in Host", with([](Request& r) { r.host = "127.0.0.1:80"; }), 403, "refused"},
      {"an operation outside the table",
       with([](Request& r) { r.call = "%7B%22op%22%3A%22fs.readFile%22%7D"; }), 403, "refused"},
      {"GET", with([](Request& r) { r.method = "GET"; }), 400, "invalid"},
      {"no call", with([](Request& r) { r.call.clear(); }), 400, "invalid"},
      {"a call that is no JSON", with([](Request& r) { r.call = "op%3Dapp.version"; }), 400, "invalid"},
  };
  for (const Case& each : cases) {
    const auto answer = fixture.ask(each.request);
    ASSERT_TRUE(answer) << each.what;
    EXPECT_EQ(answer->status, each.status) << each.what;
    const Json body = Json::parse(answer->body);
    EXPECT_EQ(body["ok"], false) << each.what;
    EXPECT_EQ(body["kind"], each.kind) << each.what << ": " << body.dump();
    EXPECT_FALSE(body.value("error", "").empty()) << each.what;
  }
}

TEST(BridgeHttp, OtherAddressesAreLeftToTheBundle) {
  const Fixture fixture;
  for (const char* target : {"/", "/index.html", "/__zelvor/bridge/", "/__zelvor/", "/__zelvor/bridgex"}) {
    Request request;
    request.target = target;
    EXPECT_FALSE(fixture.ask(request)) << target;
  }
  Request query;
  query.target = "/__zelvor/bridge?x=1";
  EXPECT_TRUE(fixture.ask(query));
}

TEST(BridgeHttp, AnOperationThatAnswersLaterIsWaitedFor) {
  Dispatcher dispatcher{kOrigin};
  std::thread later;
  dispatcher.add("update.check", [&later](const Json&, Reply reply) {
    later = std::thread([reply = std::move(reply)] { reply(Json{{"available", false}}); });
  });
  const HttpEndpoint endpoint{dispatcher, kOrigin, kKey};
  Request request;
  request.call = "%7B%22op%22%3A%22update.check%22%7D";
  const std::string text = request.head();
  const auto answer = endpoint.answer(*zelvor::http::parseRequestHead(text));
  later.join();
  ASSERT_TRUE(answer);
  EXPECT_EQ(Json::parse(answer->body)["value"], Json({{"available", false}}));
}

TEST(BridgeHttp, KeysAreLongAndNeverRepeat) {
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    auto key = makeKey();
    ASSERT_TRUE(key);
    EXPECT_EQ(key->size(), 64u);
    EXPECT_EQ(key->find_first_not_of("0123456789abcdef"), std::string::npos) << *key;
    seen.insert(*key);
  }
  EXPECT_EQ(seen.size(), 20u);
}

}  // namespace
