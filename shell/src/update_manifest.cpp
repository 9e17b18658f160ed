#include "update_manifest.h"

#include <nlohmann/json.hpp>

#include <regex>

namespace zelvor::update {
namespace {

constexpr std::string_view kDeserialize = "failed to deserialize update response: ";

Result<PlatformEntry> entryFrom(const nlohmann::json& object, const std::string& where) {
  if (!object.is_object()) return fail(std::string(kDeserialize) + where + " is not an object");
  const auto url = object.find("url");
  const auto signature = object.find("signature");
  if (url == object.end() || !url->is_string()) return fail(std::string(kDeserialize) + "missing field `url` in " + where);
  if (signature == object.end() || !signature->is_string()) {
    return fail(std::string(kDeserialize) + "missing field `signature` in " + where);
  }
  return PlatformEntry{url->get<std::string>(), signature->get<std::string>()};
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

bool isRfc3339(std::string_view text) {
  static const std::regex form(R"(^(\d{4})-(\d{2})-(\d{2})[Tt ](\d{2}):(\d{2}):(\d{2})(\.\d+)?([Zz]|[+-](\d{2}):(\d{2}))$)");
  std::match_results<std::string_view::const_iterator> m;
  if (!std::regex_match(text.begin(), text.end(), m, form)) return false;
  const auto num = [&m](int i) { return std::stoi(m[i].str()); };
  const int year = num(1), month = num(2), day = num(3);
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return false;
  if (month == 2 && day == 29 && !(year % 4 == 0 && (year % 100 != 0 || year % 400 == 0))) return false;
  if (num(4) > 23 || num(5) > 59 || num(6) > 60) return false;
  if (m[9].matched && (num(9) > 23 || num(10) > 59)) return false;
  return true;
}

Result<Manifest> parseManifest(std::string_view body) {
  nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
  if (json.is_discarded()) return fail(std::string(kDeserialize) + "not JSON");
  if (!json.is_object()) return fail(std::string(kDeserialize) + "not a JSON object");

  Manifest manifest;
  const auto version = json.find("version");
  if (version == json.end() || !version->is_string()) return fail(std::string(kDeserialize) + "missing field `version`");
  manifest.versionText = version->get<std::string>();
  auto parsed = SemVer::parse(manifest.versionText);
  if (!parsed) return fail(std::string(kDeserialize) + parsed.error().message);
  manifest.version = *parsed;

  if (const auto notes = json.find("notes"); notes != json.end() && !notes->is_null()) {
    if (!notes->is_string()) return fail(std::string(kDeserialize) + "invalid type for `notes`");
    manifest.notes = notes->get<std::string>();
  }
  if (const auto date = json.find("pub_date"); date != json.end() && !date->is_null()) {
    if (!date->is_string() || !isRfc3339(date->get_ref<const std::string&>())) {
      return fail(std::string(kDeserialize) + "invalid value for `pub_date`: " + date->dump());
    }
    manifest.pubDate = date->get<std::string>();
  }

  if (const auto platforms = json.find("platforms"); platforms != json.end()) {
    if (!platforms->is_object()) return fail(std::string(kDeserialize) + "`platforms` is not an object");
    for (const auto& [key, value] : platforms->items()) {
      auto entry = entryFrom(value, "platform `" + key + "`");
      if (!entry) return std::unexpected(entry.error());
      manifest.platforms.emplace(key, std::move(*entry));
    }
  } else {
    auto entry = entryFrom(json, "the update response");
    if (!entry) return std::unexpected(entry.error());
    manifest.flat = std::move(*entry);
  }
  return manifest;
}

Result<PlatformEntry> pickPlatform(const Manifest& manifest, std::string_view os, std::string_view arch,
                                   std::string_view kind) {
  if (manifest.flat) return *manifest.flat;
  const std::string full = std::string(os) + "-" + std::string(arch) + "-" + std::string(kind);
  const std::string plain = std::string(os) + "-" + std::string(arch);
  if (const auto it = manifest.platforms.find(full); it != manifest.platforms.end()) return it->second;
  if (const auto it = manifest.platforms.find(plain); it != manifest.platforms.end()) return it->second;
  return fail("the update offers no file for platform `" + full + "` or `" + plain + "`");
}

std::string fillPlaceholders(std::string url, const Placeholders& values) {
  const std::pair<std::string_view, const std::string*> names[] = {
      {"current_version", &values.currentVersion},
      {"target", &values.target},
      {"arch", &values.arch},
      {"bundle_type", &values.bundleType},
  };
  for (const auto& [name, value] : names) {
    replaceAll(url, "{{" + std::string(name) + "}}", *value);
    replaceAll(url, "%7B%7B" + std::string(name) + "%7D%7D", *value);
    replaceAll(url, "%7b%7b" + std::string(name) + "%7d%7d", *value);
  }
  return url;
}

}  // namespace zelvor::update
