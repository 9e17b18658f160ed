#include "download_name.h"

namespace zelvor {

std::string safeFileName(std::string_view suggested) {
  const auto slash = suggested.find_last_of("/\\");
  if (slash != std::string_view::npos) suggested.remove_prefix(slash + 1);
  std::string name;
  for (const char c : suggested) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) name.push_back(c);
  }
  while (!name.empty() && (name.front() == '.' || name.front() == ' ')) name.erase(0, 1);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name.empty() ? "download" : name;
}

std::string freeDownloadPath(const std::string& folder, std::string_view suggested,
                             const std::function<bool(const std::string&)>& taken) {
  const std::string name = safeFileName(suggested);
  const auto dot = name.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string ext = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
  std::string path = folder + "/" + name;
  for (int n = 1; taken(path); ++n) path = folder + "/" + stem + " (" + std::to_string(n) + ")" + ext;
  return path;
}

}  // namespace zelvor
