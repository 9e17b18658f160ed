// Program entry: the window, or one of the command-line modes.
#include <pthread.h>
#include <unistd.h>

#include <cerrno>

#include <curl/curl.h>

#include <csignal>
#include <filesystem>
#include <cstdio>
#include <iostream>
#include <thread>
#include <vector>

#include "bridge.h"
#include "bundle.h"
#include "cli.h"
#include "config.h"
#include "owner.h"
#include "server.h"
#include "updater.h"
#include "window.h"

#ifdef ZELVOR_AUTOMATION
#include <cstdlib>
#include <fstream>
#include <sstream>
#endif

namespace {

// Write end of the pipe that wakes the serving thread on Ctrl+C or SIGTERM.
// Libraries start threads of their own before main, so a signal may land on
// any thread: a handler that only writes to a pipe is safe everywhere.
int stopPipeWrite = -1;

extern "C" void onStopSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const auto written = write(stopPipeWrite, &byte, 1);
}

int serve(const zelvor::Bundle& bundle, const zelvor::cli::Serve& options) {
  auto server = zelvor::PageServer::bind(bundle, options.host, options.port);
  if (!server) {
    std::cerr << "zelvor: " << server.error().message << "\n";
    return 1;
  }
  int stopPipe[2];
  if (pipe(stopPipe) != 0) {
    std::cerr << "zelvor: cannot create a pipe\n";
    return 1;
  }
  const zelvor::FileDescriptor stopRead(stopPipe[0]), stopWrite(stopPipe[1]);
  stopPipeWrite = stopWrite.get();
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  std::thread waiter([&server, readEnd = stopRead.get()] {
    char byte = 0;
    while (read(readEnd, &byte, 1) < 0 && errno == EINTR) {
    }
    (*server)->stop();
  });
  const std::string host = options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host;
  std::cout << "Serving Zelvor on http://" << host << ":" << (*server)->port() << "/" << std::endl;
  (*server)->run();
  onStopSignal(0);  // wakes the waiter when the server ended by itself
  waiter.join();
  stopPipeWrite = -1;  // a late signal must not write into a reused descriptor
  return 0;
}

zelvor::update::Settings updateSettings() {
  zelvor::update::Settings settings = zelvor::update::builtInSettings();
#ifdef ZELVOR_AUTOMATION
  // The test build trusts the test key and asks a loopback endpoint.
  settings.publicKey = ZELVOR_TEST_UPDATE_PUBKEY;
  if (const char* endpoint = std::getenv("ZELVOR_TEST_UPDATE_ENDPOINT")) settings.endpoints = {endpoint};
#endif
  return settings;
}

#ifdef ZELVOR_AUTOMATION
// Test builds only: ZELVOR_AUTOMATION names a file holding the body of an
// async function run in the first page; ZELVOR_START_URI replaces the start page.
std::optional<zelvor::gtk::Automation> automationFromEnvironment() {
  const char* scriptPath = std::getenv("ZELVOR_AUTOMATION");
  if (!scriptPath) return std::nullopt;
  std::ifstream in(scriptPath);
  std::stringstream body;
  body << in.rdbuf();
  zelvor::gtk::Automation automation;
  automation.script = body.str();
  if (const char* start = std::getenv("ZELVOR_START_URI")) automation.startUri = start;
  automation.report = [](const std::string& line) { std::cout << "ZELVOR " << line << std::endl; };
  if (const char* answer = std::getenv("ZELVOR_TEST_CONFIRM")) automation.confirmAnswer = std::string(answer) == "accept";
  return automation;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  // A launcher may hand down Ctrl+C and SIGTERM blocked (some job runners and
  // CI shells do): blocked, they would stay pending and the program could
  // never be stopped. Threads started from here on inherit this mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_UNBLOCK, &stopSignals, nullptr);
  // Resolved now: an update may replace the file while the program runs.
  std::error_code ec;
  const std::string executable = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  curl_global_init(CURL_GLOBAL_DEFAULT);
  std::vector<std::string_view> args(argv + 1, argv + argc);
  const zelvor::cli::Command command = zelvor::cli::parse(args);

  if (const auto printed = zelvor::cli::answerPrinted(command, std::cout, std::cerr)) return *printed;

  if (std::holds_alternative<zelvor::cli::CheckUpdate>(command)) return zelvor::update::reportCheck(updateSettings(), std::cout, std::cerr);

  auto bundle = zelvor::Bundle::open(zelvor::embeddedBundleBytes());
  if (!bundle) {
    std::cerr << "zelvor: " << bundle.error().message << "\n";
    return 1;
  }
  if (const auto* options = std::get_if<zelvor::cli::Serve>(&command)) return serve(*bundle, *options);

  zelvor::bridge::Dispatcher dispatcher{std::string(zelvor::config::kOrigin)};
  zelvor::bridge::addAppInfo(dispatcher);
  zelvor::update::Service updater(updateSettings(), executable);
  zelvor::gtk::WindowOptions options;
  options.bundle = &*bundle;
  options.dispatcher = &dispatcher;
  options.updater = &updater;
  options.executable = executable;
#ifdef ZELVOR_AUTOMATION
  options.automation = automationFromEnvironment();
#endif
  return zelvor::gtk::runWindow(argc, argv, std::move(options));
}
