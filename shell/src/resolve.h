// Turns a requested address into a bundle entry and a content type.
#pragma once

#include <string>
#include <string_view>

#include "bundle.h"
#include "result.h"

namespace zelvor {

struct Served {
  std::string key;          // entry that answered, e.g. "/tool/index.html"
  std::string body;         // the entry's bytes, unchanged
  std::string contentType;
};

// Percent-decodes as UTF-8; invalid escapes stay as typed and invalid UTF-8
// becomes U+FFFD.
std::string percentDecode(std::string_view text);

// The name sought for a raw request target (path, query and fragment as
// received): "" and "/" give "index.html"; otherwise the decoded path
// without its leading "/" and without one final "/".
std::string soughtName(std::string_view target);

// Finds the entry for the raw request target. Errors only when nothing
// matches and the bundle has no home page, or when the entry is damaged.
Result<Served> resolve(const Bundle& bundle, std::string_view target);

}  // namespace zelvor
