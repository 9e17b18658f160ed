// The program's one window on WebKitGTK.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "bridge.h"
#include "bundle.h"
#include "updater.h"

namespace zelvor::gtk {

// Test-only driving of the window; the program itself never sets it.
struct Automation {
  std::string startUri;  // replaces the start page when not empty
  std::string script;    // async function body run after the first page load
  // Receives "loaded <uri>", "result <json>", "error <text>", "download <path>",
  // "download-failed <text>", "external <uri>".
  std::function<void(const std::string&)> report;
  // Answer given to confirmation boxes (they are reported as "dialog <text>").
  bool confirmAnswer = false;
};

struct WindowOptions {
  const Bundle* bundle = nullptr;
  bridge::Dispatcher* dispatcher = nullptr;
  update::Service* updater = nullptr;  // registered on the bridge when set
  std::string executable;              // this program's file, for restarts
  std::optional<Automation> automation;
};

// Opens the window and runs its event loop; returns the exit status.
// Requests to restart the program are honoured after the loop ends.
int runWindow(int argc, char** argv, WindowOptions options);

}  // namespace zelvor::gtk
