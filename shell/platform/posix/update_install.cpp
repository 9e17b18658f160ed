// The update facility's file work on Linux and other POSIX systems: the
// private temporary folder, and the install, which replaces the program
// file itself.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "owner.h"
#include "updater.h"

namespace zelvor::update {
namespace {

std::string errnoText() { return std::strerror(errno); }

// Writes all of `bytes` to `fd`; false on any failure.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

void describeSystem(Settings& settings) {
  settings.target = "linux";
  settings.arch = "x86_64";
  settings.bundleType = "bin";
}

Result<TempFolder> TempFolder::create() {
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "zelvor-update-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return fail(ErrorKind::FileSystem, "cannot create a temporary folder: " + errnoText());
  return TempFolder(std::filesystem::path(pattern));
}

Result<SavedFile> saveInNewTempFolder(std::string_view bytes, std::string_view fileName) {
  auto folder = TempFolder::create();
  if (!folder) return std::unexpected(folder.error());
  const std::filesystem::path path = folder->path() / std::string(fileName);
  FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!fd) return fail(ErrorKind::FileSystem, "cannot write " + path.string() + ": " + errnoText());
  const bool ok = writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
  const std::string writeError = errnoText();
  fd.reset();
  if (!ok) return fail(ErrorKind::FileSystem, "cannot write " + path.string() + ": " + writeError);
  return SavedFile{std::move(*folder), path};
}

std::optional<std::string> replaceBlocked(const std::filesystem::path& executable) {
  const std::filesystem::path path = executable.lexically_normal();
  const std::string text = path.string();
  if (text.starts_with("/usr/") && !text.starts_with("/usr/local/")) {
    return "the program at " + text + " was installed by the system's package manager";
  }
  const std::filesystem::path folder = path.parent_path();
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0) {
    return "the program at " + text + " cannot be replaced by this user (" + folder.string() + ": " +
           errnoText() + ")";
  }
  return std::nullopt;
}

Result<void> replaceExecutable(const std::filesystem::path& executable, std::string_view bytes) {
  if (bytes.size() < 4 || bytes.substr(0, 4) != "\x7f" "ELF") {
    return fail(ErrorKind::Invalid, "the downloaded update is not a program for this system");
  }
  const std::filesystem::path folder = executable.parent_path();
  std::string temp = (folder / ("." + executable.filename().string() + ".update-XXXXXX")).string();
  FileDescriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (!fd) return fail(ErrorKind::FileSystem, "cannot replace the program at " + executable.string() + ": " + errnoText());
  const bool written = writeAll(fd.get(), bytes) && ::fchmod(fd.get(), 0755) == 0 && ::fsync(fd.get()) == 0;
  const std::string writeError = errnoText();
  fd.reset();
  if (!written) {
    ::unlink(temp.c_str());
    return fail(ErrorKind::FileSystem, "cannot replace the program at " + executable.string() + ": " + writeError);
  }
  if (::rename(temp.c_str(), executable.c_str()) != 0) {
    const std::string renameError = errnoText();
    ::unlink(temp.c_str());
    return fail(ErrorKind::FileSystem, "cannot replace the program at " + executable.string() + ": " + renameError);
  }
  if (const FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir) ::fsync(dir.get());
  return {};
}

Result<void> installDownloaded(const std::filesystem::path& executable, SavedFile& saved) {
  std::ifstream in(saved.file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in.good() && !in.eof()) return fail(ErrorKind::FileSystem, "cannot read the downloaded update");
  return replaceExecutable(executable, bytes);
}

}  // namespace zelvor::update
