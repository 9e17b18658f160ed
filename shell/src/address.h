// From a raw request target to the bundle keys that may answer it. Kept
// apart from the bundle so that it builds on its own (the fuzz target).
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace zelvor {

// Percent-decodes as UTF-8; invalid escapes stay as typed and invalid UTF-8
// becomes U+FFFD.
std::string percentDecode(std::string_view text);

// The name sought for a raw request target (path, query and fragment as
// received): "" and "/" give "index.html"; otherwise the decoded path
// without its leading "/" and without one final "/".
std::string soughtName(std::string_view target);

// The keys to try, in order: the name, the name with ".html", the name's
// folder page, the home page.
std::array<std::string, 4> candidateKeys(std::string_view target);

}  // namespace zelvor
