// The program's one window on WebKitGTK.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "bridge.h"
#include "bundle.h"

namespace zelvor::gtk {

// Test-only driving of the window; the program itself never sets it.
struct Automation {
  std::string startUri;  // replaces the start page when not empty
  std::string script;    // async function body run after the first page load
  // Receives "result <json>", "error <text>", "download <path>",
  // "download-failed <text>", "external <uri>".
  std::function<void(const std::string&)> report;
};

struct WindowOptions {
  const Bundle* bundle = nullptr;
  bridge::Dispatcher* dispatcher = nullptr;
  std::optional<Automation> automation;
};

// Opens the window and runs its event loop; returns the exit status.
// Requests to restart the program are honoured after the loop ends.
int runWindow(int argc, char** argv, WindowOptions options);

}  // namespace zelvor::gtk
