// The window on Windows: the pages served on a fixed loopback origin and
// shown by Microsoft Edge in app mode (a window with no browser chrome),
// with a profile of the program's own under %LOCALAPPDATA%\Zelvor.
#pragma once

#include <string>

#include "bridge.h"
#include "bundle.h"
#include "updater.h"

namespace zelvor::windows {

// Local storage belongs to the origin, port included: the port never changes.
inline constexpr int kWindowPort = 47251;

// The origin the pages are served on, without a final "/".
std::string windowOrigin();

struct WindowOptions {
  const Bundle* bundle = nullptr;
  // Trusts windowOrigin(); answers the window's pages through the loopback
  // bridge endpoint, with a key made at this start.
  bridge::Dispatcher* dispatcher = nullptr;
  // Start-up failures shown in a message box too (nobody reads stderr).
  bool showFailures = true;
  // Its install step ends the program (the installer starts it again).
  update::Service* updater = nullptr;
};

// Runs until the window closes. A second start while one runs asks the
// first one to open its window again instead of serving twice.
int runWindow(WindowOptions options);

// A start-up failure: one line on the standard error stream and, when
// `show`, a message box that says it to the user.
void reportStartFailure(const std::string& message, bool show);

}  // namespace zelvor::windows
