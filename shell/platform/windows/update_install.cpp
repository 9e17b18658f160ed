// The update facility's file work on Windows: the private temporary folder,
// and the install, which hands the verified package to the Windows
// Installer ("msiexec.exe" from the system folder) and leaves the rest to
// it: the program ends, the installer replaces it and starts it again.
#include <windows.h>

#include <sodium.h>

#include <algorithm>

#include "text.h"
#include "updater.h"

namespace zelvor::update {
namespace {

std::string lastError() { return "Windows error " + std::to_string(GetLastError()); }

// An installer package is an OLE compound file.
constexpr std::string_view kPackageSignature{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8};

}  // namespace

void describeSystem(Settings& settings) {
  settings.target = "windows";
  settings.arch = "x86_64";
  settings.bundleType = "msi";
}

Result<TempFolder> TempFolder::create() {
  wchar_t base[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, base);
  if (length == 0 || length > MAX_PATH) return fail(ErrorKind::FileSystem, "cannot find the temporary folder: " + lastError());
  if (sodium_init() < 0) return fail(ErrorKind::Unavailable, "update: libsodium failed to start");
  // A name nobody can guess, made only if it does not exist yet.
  for (int attempt = 0; attempt < 8; ++attempt) {
    unsigned char bytes[8];
    randombytes_buf(bytes, sizeof bytes);
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    const std::filesystem::path folder = std::filesystem::path(base) / ("zelvor-update-" + std::string(hex));
    if (CreateDirectoryW(folder.c_str(), nullptr)) return TempFolder(folder);
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return fail(ErrorKind::FileSystem, "cannot create a temporary folder: " + lastError());
}

Result<SavedFile> saveInNewTempFolder(std::string_view bytes, std::string_view fileName) {
  auto folder = TempFolder::create();
  if (!folder) return std::unexpected(folder.error());
  const std::filesystem::path path = folder->path() / windows::toWide(fileName);
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return fail(ErrorKind::FileSystem, "cannot write " + path.string() + ": " + lastError());
  bool ok = true;
  while (ok && !bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 24));
    ok = WriteFile(file, bytes.data(), chunk, &written, nullptr) && written > 0;
    bytes.remove_prefix(written);
  }
  ok = ok && FlushFileBuffers(file);
  const std::string writeError = lastError();
  CloseHandle(file);
  if (!ok) return fail(ErrorKind::FileSystem, "cannot write " + path.string() + ": " + writeError);
  return SavedFile{std::move(*folder), path};
}

// The Windows Installer asks for the rights it needs itself.
std::optional<std::string> replaceBlocked(const std::filesystem::path&) { return std::nullopt; }

Result<void> replaceExecutable(const std::filesystem::path&, std::string_view) {
  return fail(ErrorKind::Unavailable, "the program is replaced by the Windows Installer here");
}

Result<void> installDownloaded(const std::filesystem::path&, SavedFile& saved) {
  char head[kPackageSignature.size()] = {};
  const HANDLE file = CreateFileW(saved.file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD read = 0;
  const bool opened = file != INVALID_HANDLE_VALUE;
  if (opened) {
    ReadFile(file, head, sizeof head, &read, nullptr);
    CloseHandle(file);
  }
  if (!opened) return fail(ErrorKind::FileSystem, "cannot read the downloaded update: " + lastError());
  if (std::string_view(head, read) != kPackageSignature) {
    return fail(ErrorKind::Invalid, "the downloaded update is not an installer package");
  }
  wchar_t system[MAX_PATH + 1] = {};
  const UINT length = GetSystemDirectoryW(system, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return fail(ErrorKind::Unavailable, "cannot find the system folder: " + lastError());
  const std::wstring msiexec = std::wstring(system) + L"\\msiexec.exe";
  // Passive: a progress bar only; the package starts the program again when
  // it is done (AUTOLAUNCHAPP).
  std::wstring command = L"\"" + msiexec + L"\" /i \"" + saved.file.wstring() +
                         L"\" /passive /promptrestart AUTOLAUNCHAPP=True";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(msiexec.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return fail(ErrorKind::Unavailable, "cannot start the Windows Installer: " + lastError());
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // The installer reads the package after this program has ended: the
  // folder stays (in the user's temporary folder, which Windows cleans).
  saved.folder.release();
  return {};
}

}  // namespace zelvor::update
