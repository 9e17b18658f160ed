// Stands in for msedge.exe in the window tests: appends its command line to
// the file named by ZELVOR_STANDIN_LOG, loads the page named by --app= and
// appends what it got; with a bridge key in the address's fragment it calls
// the bridge as the page's script would, once with the key and once with
// another, then the operations ZELVOR_STANDIN_CALLS names (apart by
// commas), in order, and appends the answers; then it stays open, as a window would,
// until the file named by ZELVOR_STANDIN_CLOSE exists.
#include <windows.h>

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

#include "text.h"

namespace {

std::size_t collect(char* bytes, std::size_t size, std::size_t count, void* into) {
  static_cast<std::string*>(into)->append(bytes, size * count);
  return size * count;
}

// GET `url`, or the bridge call `call` (percent-encoded JSON) with `key`.
std::pair<long, std::string> fetch(const std::string& url, const std::string& key = {}, const std::string& call = {}) {
  std::string body;
  long status = 0;
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return {0, ""};
  curl_slist* fields = nullptr;
  if (!call.empty()) {
    const std::string origin = url.substr(0, url.find('/', url.find("://") + 3));
    fields = curl_slist_append(fields, ("Origin: " + origin).c_str());
    fields = curl_slist_append(fields, ("X-Zelvor-Key: " + key).c_str());
    fields = curl_slist_append(fields, ("X-Zelvor-Call: " + call).c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, fields);
  }
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(fields);
  curl_easy_cleanup(curl);
  return {status, body};
}

}  // namespace

int main() {
  const char* logPath = std::getenv("ZELVOR_STANDIN_LOG");
  const char* closePath = std::getenv("ZELVOR_STANDIN_CLOSE");
  if (logPath == nullptr || closePath == nullptr) return 2;
  const std::string commandLine = zelvor::windows::toUtf8(GetCommandLineW());
  std::ofstream(logPath, std::ios::app) << "command " << commandLine << "\n";

  const auto at = commandLine.find("--app=");
  const std::string address = at == std::string::npos ? "" : commandLine.substr(at + 6, commandLine.find(' ', at) - at - 6);
  const std::string page = address.substr(0, address.find('#'));
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const auto [status, body] = fetch(page);
  const auto title = body.find("<title>");
  const std::string shown = title == std::string::npos ? "" : body.substr(title + 7, body.find("</title>") - title - 7);
  std::ofstream(logPath, std::ios::app) << "loaded " << status << " " << shown << "\n";

  constexpr std::string_view kKeyFragment = "#zelvor-key=";
  if (const auto keyAt = address.find(kKeyFragment); keyAt != std::string::npos) {
    const std::string key = address.substr(keyAt + kKeyFragment.size());
    const std::string bridge = page + "__zelvor/bridge";
    const std::string version = "%7B%22op%22%3A%22app.version%22%7D";
    const auto [okStatus, okBody] = fetch(bridge, key, version);
    std::ofstream(logPath, std::ios::app) << "bridge " << okStatus << " " << okBody << "\n";
    std::string wrong = key;
    if (!wrong.empty()) wrong.back() = wrong.back() == '0' ? '1' : '0';
    const auto [badStatus, badBody] = fetch(bridge, wrong, version);
    std::ofstream(logPath, std::ios::app) << "bridge-wrong-key " << badStatus << " " << badBody << "\n";
    const char* calls = std::getenv("ZELVOR_STANDIN_CALLS");
    for (std::string_view rest = calls ? calls : ""; !rest.empty();) {
      const std::string op(rest.substr(0, rest.find(',')));
      rest.remove_prefix(std::min(rest.size(), op.size() + 1));
      const auto [callStatus, callBody] = fetch(bridge, key, "%7B%22op%22%3A%22" + op + "%22%7D");
      std::ofstream(logPath, std::ios::app) << "call " << op << " " << callStatus << " " << callBody << "\n";
    }
  }

  while (GetFileAttributesA(closePath) == INVALID_FILE_ATTRIBUTES) Sleep(50);
  return 0;
}
