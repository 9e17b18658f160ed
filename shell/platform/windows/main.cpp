// Program entry on Windows: the window (Edge in app mode on the loopback
// server), or one of the command-line modes. A program of the graphical
// subsystem has no console of its own; run from one, it writes there.
#include <winsock2.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "bridge.h"
#include "bundle.h"
#include "cli.h"
#include "config.h"
#include "server.h"
#include "socket.h"
#include "text.h"
#include "updater.h"
#include "window.h"

namespace {

// Standard streams: the ones handed down (a pipe, a file), else the console
// of the program that started this one, if any. False when there is
// neither: started from the desktop, nobody reads what goes there.
bool connectStandardStreams() {
  const HANDLE handed = GetStdHandle(STD_ERROR_HANDLE);
  if (handed != nullptr && handed != INVALID_HANDLE_VALUE) return true;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
  FILE* stream = nullptr;
  freopen_s(&stream, "CONOUT$", "w", stdout);
  freopen_s(&stream, "CONOUT$", "w", stderr);
  std::ios::sync_with_stdio();
  return true;
}

std::vector<std::string> utf8Arguments() {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(zelvor::windows::toUtf8(wide[i]));
  LocalFree(wide);
  return args;
}

std::filesystem::path executablePath() {
  std::wstring path(MAX_PATH, L'\0');
  while (true) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) return std::filesystem::path(path.substr(0, length));
    path.resize(path.size() * 2);
  }
}

zelvor::update::Settings updateSettings() {
  zelvor::update::Settings settings = zelvor::update::builtInSettings();
#ifdef ZELVOR_TEST_UPDATE_PUBKEY
  // The test build trusts the test key and asks a loopback endpoint.
  settings.publicKey = ZELVOR_TEST_UPDATE_PUBKEY;
  if (const char* endpoint = std::getenv("ZELVOR_TEST_UPDATE_ENDPOINT")) settings.endpoints = {endpoint};
#endif
  return settings;
}

// The server the console's Ctrl+C, Ctrl+Break or closing stops.
zelvor::PageServer* runningServer = nullptr;

BOOL WINAPI onConsoleStop(DWORD) {
  if (runningServer != nullptr) runningServer->stop();
  return TRUE;
}

int serve(const zelvor::Bundle& bundle, const zelvor::cli::Serve& options) {
  auto server = zelvor::PageServer::bind(bundle, options.host, options.port);
  if (!server) {
    std::cerr << "zelvor: " << server.error().message << "\n";
    return 1;
  }
  runningServer = server->get();
  SetConsoleCtrlHandler(onConsoleStop, TRUE);
  const std::string host = options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host;
  std::cout << "Serving Zelvor on http://" << host << ":" << (*server)->port() << "/" << std::endl;
  (*server)->run();
  SetConsoleCtrlHandler(onConsoleStop, FALSE);
  runningServer = nullptr;
  return 0;
}

}  // namespace

int main() {
  const bool streamsRead = connectStandardStreams();
  const std::vector<std::string> owned = utf8Arguments();
  const std::vector<std::string_view> args(owned.begin(), owned.end());
  const zelvor::cli::Command command = zelvor::cli::parse(args);
  if (const auto printed = zelvor::cli::answerPrinted(command, std::cout, std::cerr)) return *printed;

  // Started from the desktop, the window has no console to say why it did
  // not start: it says so in a message box.
  const bool showFailures = !streamsRead && std::holds_alternative<zelvor::cli::OpenWindow>(command);
  const auto startFailed = [showFailures](const std::string& message) {
    zelvor::windows::reportStartFailure(message, showFailures);
    return 1;
  };
  if (!zelvor::net::start()) return startFailed("the system's network sockets are not available");
  if (std::holds_alternative<zelvor::cli::CheckUpdate>(command)) {
    return zelvor::update::reportCheck(updateSettings(), std::cout, std::cerr);
  }
  auto bundle = zelvor::Bundle::open(zelvor::embeddedBundleBytes());
  if (!bundle) return startFailed(bundle.error().message);
  if (const auto* options = std::get_if<zelvor::cli::Serve>(&command)) return serve(*bundle, *options);

  zelvor::bridge::Dispatcher dispatcher{zelvor::windows::windowOrigin()};
  zelvor::bridge::addAppInfo(dispatcher);
  zelvor::update::Service updater(updateSettings(), executablePath());
  // Bridge calls already wait on one of the server's workers, never on the
  // window: the update steps may run right there.
  zelvor::update::addUpdater(dispatcher, updater, [](auto work, zelvor::bridge::Reply reply) { reply(work()); });
  return zelvor::windows::runWindow({&*bundle, &dispatcher, showFailures, &updater});
}
