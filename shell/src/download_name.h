// Choosing where a download is saved: the suggested name made safe, and
// never an existing file (" (1)", " (2)" … before the extension).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zelvor {

// A plain file name from a page's suggestion: no folders, no control
// characters, never empty, "." or "..".
std::string safeFileName(std::string_view suggested);

std::string freeDownloadPath(const std::string& folder, std::string_view suggested,
                             const std::function<bool(const std::string&)>& taken);

}  // namespace zelvor
