// Content type of a served entry: by file signature first, else by the
// extension of the name that was asked for.
#pragma once

#include <string_view>

namespace zelvor {

// `requestedName` is the decoded name that was sought (not the entry found).
std::string_view contentTypeFor(std::string_view requestedName, std::string_view bytes);

}  // namespace zelvor
