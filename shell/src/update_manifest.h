// The update endpoint's answer and the choice of this platform's entry.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "result.h"
#include "semver.h"

namespace zelvor::update {

struct PlatformEntry {
  std::string url;
  std::string signature;  // the Base64-encoded minisign signature file
};

struct Manifest {
  SemVer version;
  std::string versionText;
  std::optional<std::string> notes;
  std::optional<std::string> pubDate;
  std::map<std::string, PlatformEntry> platforms;  // empty in the flat shape
  std::optional<PlatformEntry> flat;
};

// Parses either shape; errors read "failed to deserialize update response: …".
Result<Manifest> parseManifest(std::string_view body);

bool isRfc3339(std::string_view text);

// `os-arch-kind`, then `os-arch`; the flat shape answers for any platform.
Result<PlatformEntry> pickPlatform(const Manifest& manifest, std::string_view os, std::string_view arch,
                                   std::string_view kind);

struct Placeholders {
  std::string currentVersion, target, arch, bundleType;
};
std::string fillPlaceholders(std::string url, const Placeholders& values);

}  // namespace zelvor::update
