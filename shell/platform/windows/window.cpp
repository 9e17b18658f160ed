#include "window.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "bridge_http.h"
#include "server.h"
#include "text.h"

namespace zelvor::windows {
namespace {

// Named per user session, as the single-instance mutex is.
constexpr const wchar_t* kInstanceName = L"Local\\com.zelvor.app";
constexpr const wchar_t* kShowEventName = L"Local\\com.zelvor.app.show";
// Set while a running instance ends: a start meanwhile (the installer's,
// after an update) waits for it instead of asking it for a window.
constexpr const wchar_t* kClosingEventName = L"Local\\com.zelvor.app.closing";
// How long such a start waits.
constexpr DWORD kAwaitEndMs = 120000;
constexpr ULONGLONG kAwaitPortMs = 120000;
// How long a window asked to close may take before the program ends anyway.
constexpr DWORD kCloseDeadlineMs = 15000;

struct Handle {
  HANDLE value = nullptr;
  explicit Handle(HANDLE handle) : value(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (value != nullptr && value != INVALID_HANDLE_VALUE) CloseHandle(value);
  }
};

bool isFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring knownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::wstring folder;
  if (SHGetKnownFolderPath(id, 0, nullptr, &path) == S_OK) folder = path;
  CoTaskMemFree(path);
  return folder;
}

// Edge as Windows itself finds it: its App Paths entry, else its standard
// install folders.
std::optional<std::wstring> findEdge() {
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    wchar_t value[MAX_PATH * 2] = {};
    DWORD size = sizeof value;
    if (RegGetValueW(root, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe", nullptr,
                     RRF_RT_REG_SZ, nullptr, value, &size) == ERROR_SUCCESS &&
        isFile(value)) {
      return std::wstring(value);
    }
  }
  for (REFKNOWNFOLDERID folder : {FOLDERID_ProgramFilesX86, FOLDERID_ProgramFiles, FOLDERID_LocalAppData}) {
    const std::wstring candidate = knownFolder(folder) + L"\\Microsoft\\Edge\\Application\\msedge.exe";
    if (isFile(candidate)) return candidate;
  }
  return std::nullopt;
}

// Starts Edge in app mode on `address`, with the program's own profile.
std::optional<PROCESS_INFORMATION> openEdge(const std::wstring& edge, const std::string& address) {
  const std::wstring profile = knownFolder(FOLDERID_LocalAppData) + L"\\Zelvor\\Edge";
  std::error_code ignored;
  std::filesystem::create_directories(profile, ignored);
  std::wstring command = L"\"" + edge + L"\" --app=" + toWide(address) + L" \"--user-data-dir=" + profile +
                         L"\" --no-first-run --no-default-browser-check";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(edge.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return std::nullopt;
  }
  CloseHandle(process.hThread);
  return process;
}

void openInDefaultBrowser(const std::string& address) {
  ShellExecuteW(nullptr, L"open", toWide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// Asks the windows of the Edge process this program started to close, as
// their close button would: Edge then writes what the pages stored and
// ends. Ending it by force could lose the last things a clerk typed.
void askToClose(DWORD processId) {
  EnumWindows(
      [](HWND window, LPARAM id) -> BOOL {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == static_cast<DWORD>(id) && IsWindowVisible(window)) PostMessageW(window, WM_CLOSE, 0, 0);
        return TRUE;
      },
      static_cast<LPARAM>(processId));
}

// Starts this program again from its own file (which an update may have
// replaced meanwhile).
void restartProgram() {
  wchar_t path[MAX_PATH * 4] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  if (length == 0 || length >= MAX_PATH * 4) return;
  std::wstring command = L"\"" + std::wstring(path) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(path, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  } else {
    std::cerr << "zelvor: restart failed (error " << GetLastError() << ")\n";
  }
}

// A second start: the first one opens its window again, with its key.
int showRunningInstance() {
  const Handle show(OpenEventW(EVENT_MODIFY_STATE, FALSE, kShowEventName));
  if (show.value != nullptr && SetEvent(show.value)) return 0;
  // A first start still getting ready has no event yet: show its pages
  // without the bridge rather than nothing.
  openInDefaultBrowser(windowOrigin() + "/");
  return 0;
}

}  // namespace

std::string windowOrigin() { return "http://127.0.0.1:" + std::to_string(kWindowPort); }

void reportStartFailure(const std::string& message, bool show) {
  // One line on the stream; the box has room for the rest.
  std::cerr << "zelvor: " << message.substr(0, message.find('\n')) << std::endl;
  if (!show) return;
  const std::wstring text =
      toWide("Zelvor सुरु हुन सकेन।\n\nZelvor could not start: " + message);
  MessageBoxW(nullptr, text.c_str(), L"Zelvor", MB_OK | MB_ICONERROR);
}

namespace {

// The window's whole life; `restart` tells whether a page asked for a new
// start, which may begin only once this one has let go of its name and port.
int serveWindow(WindowOptions& options, bool& restart) {
  // One instance per user session: the second start shows the first one's
  // pages, unless the first one is ending; then it takes over once it has.
  const Handle instance(CreateMutexW(nullptr, TRUE, kInstanceName));
  bool tookOver = false;
  if (instance.value != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
    const Handle closing(OpenEventW(SYNCHRONIZE, FALSE, kClosingEventName));
    const bool ending = closing.value != nullptr && WaitForSingleObject(closing.value, 0) == WAIT_OBJECT_0;
    const DWORD waited = ending ? WaitForSingleObject(instance.value, kAwaitEndMs) : WAIT_TIMEOUT;
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) return showRunningInstance();
    tookOver = true;
  }
  const Handle show(CreateEventW(nullptr, FALSE, FALSE, kShowEventName));
  const Handle closing(CreateEventW(nullptr, TRUE, FALSE, kClosingEventName));
  const Handle closeAsked(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  const auto releaseInstance = [&instance] {
    if (instance.value != nullptr) ReleaseMutex(instance.value);
  };
  if (show.value == nullptr || closing.value == nullptr || closeAsked.value == nullptr) {
    releaseInstance();
    reportStartFailure("cannot create the program's events (error " + std::to_string(GetLastError()) + ")", options.showFailures);
    return 1;
  }

  auto key = bridge::makeKey();
  if (!key) {
    releaseInstance();
    reportStartFailure(key.error().message, options.showFailures);
    return 1;
  }
  const std::string origin = windowOrigin();
  const bridge::HttpEndpoint endpoint(*options.dispatcher, origin, *key);
  std::atomic<bool> restartAsked{false}, installing{false};
  options.dispatcher->add("process.restart", [&](const bridge::Json&, bridge::Reply reply) {
    reply(bridge::Json(nullptr));
    // After an install the installer starts the new program itself; a
    // second start now would hold the files it replaces.
    if (!installing) restartAsked = true;
    SetEvent(closeAsked.value);
  });
  if (options.updater) {
    options.updater->onInstalled([&] {
      installing = true;
      SetEvent(closeAsked.value);
    });
  }

  // The origin is fixed, because the pages' local storage belongs to it:
  // a port held by another program stops the start rather than moving the
  // clerks' data to an origin of its own (and back, next time, to an empty
  // one). A second Zelvor of this session never gets here (the mutex).
  const Route route = [&endpoint](const http::RequestHead& head) -> std::optional<RoutedAnswer> {
    auto answer = endpoint.answer(head);
    if (!answer) return std::nullopt;
    return RoutedAnswer{answer->status, "application/json", std::move(answer->body)};
  };
  auto server = PageServer::bind(*options.bundle, "127.0.0.1", kWindowPort, PageServer::Limits{}, route);
  // Taking over from an instance that just ended, the port may stay held a
  // little longer by its last connections.
  for (const ULONGLONG until = GetTickCount64() + kAwaitPortMs; !server && tookOver && GetTickCount64() < until;) {
    Sleep(500);
    server = PageServer::bind(*options.bundle, "127.0.0.1", kWindowPort, PageServer::Limits{}, route);
  }
  if (!server) {
    releaseInstance();
    reportStartFailure(server.error().message + " (another program holds Zelvor's address " + origin +
                       ")\n\nThe address " + origin + " is used by another program. Zelvor keeps the office's saved work under this "
                       "address only, so it does not move to another one; close that program and start "
                       "Zelvor again.\n\nअर्को प्रोग्रामले " + origin +
                       " ठेगाना प्रयोग गरिरहेको छ। Zelvor ले कार्यालयको सुरक्षित गरिएको काम यही ठेगानामा "
                       "राख्छ; त्यो प्रोग्राम बन्द गरी Zelvor फेरि सुरु गर्नुहोस्।",
                       options.showFailures);
    return 1;
  }
  std::thread serving([&server] { (*server)->run(); });

  // The key goes in the fragment, which no request carries; the pages keep
  // it for this window only.
  const std::string address = origin + "/#zelvor-key=" + *key;
  const auto edge = findEdge();
  auto process = edge ? openEdge(*edge, address) : std::nullopt;
  if (!process) {
    // Without Edge the pages open in the default browser, without the
    // bridge: the key is this program's window's alone. The program serves
    // them until this note is closed.
    openInDefaultBrowser(origin + "/");
    MessageBoxW(nullptr,
                toWide("Microsoft Edge भेटिएन, त्यसैले Zelvor पूर्वनिर्धारित ब्राउजरमा खुलेको छ। "
                       "यो सन्देश बन्द गरेपछि Zelvor बन्द हुन्छ।").c_str(),
                L"Zelvor", MB_OK | MB_ICONINFORMATION);
  } else {
    const Handle window(process->hProcess);
    const DWORD windowId = process->dwProcessId;
    std::optional<ULONGLONG> closeDeadline;
    while (true) {
      // Once closing, only the window's end (or the deadline) is awaited.
      const HANDLE waited[] = {window.value, closeAsked.value, show.value};
      const DWORD timeout = closeDeadline ? static_cast<DWORD>(std::max<LONGLONG>(
                                                0, static_cast<LONGLONG>(*closeDeadline - GetTickCount64())))
                                          : INFINITE;
      const DWORD woke = WaitForMultipleObjects(closeDeadline ? 1 : 3, waited, FALSE, timeout);
      if (woke == WAIT_OBJECT_0 || woke == WAIT_TIMEOUT || woke == WAIT_FAILED) break;
      if (woke == WAIT_OBJECT_0 + 1) {
        SetEvent(closing.value);
        askToClose(windowId);
        closeDeadline = GetTickCount64() + kCloseDeadlineMs;
      } else if (woke == WAIT_OBJECT_0 + 2) {
        if (auto again = openEdge(*edge, address)) {
          CloseHandle(again->hProcess);
        }
      }
    }
  }
  SetEvent(closing.value);
  if (options.updater) options.updater->cancel();
  (*server)->stop();
  serving.join();
  releaseInstance();
  restart = restartAsked;
  return 0;
}

}  // namespace

int runWindow(WindowOptions options) {
  bool restart = false;
  const int status = serveWindow(options, restart);
  if (restart) restartProgram();
  return status;
}

}  // namespace zelvor::windows
