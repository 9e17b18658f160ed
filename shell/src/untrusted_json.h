// JSON from bytes the program does not control: an update endpoint's answer,
// a page's bridge request. The library parses iteratively, but copying,
// comparing and printing a value recurse once per level of nesting, so the
// depth is bounded before a value exists; and a value is named in a message
// by its type and a short, printable cut, never printed whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "result.h"

namespace zelvor {

inline constexpr std::size_t kMaxJsonDepth = 64;

// "not JSON" or "nested deeper than N levels" on failure.
Result<nlohmann::json> parseUntrustedJson(std::string_view text, std::size_t maxDepth = kMaxJsonDepth);

// True when no array or object in `text` opens deeper than `maxDepth`
// (strings and their escapes are skipped). One pass, no recursion.
bool nestingWithin(std::string_view text, std::size_t maxDepth);

// At most `max` bytes of `text`, printable ASCII only (others become '?'),
// with "…" when cut.
std::string printableCut(std::string_view text, std::size_t max = 40);

// `a string "2026-…"`, `an array`, `a number`…: for messages.
std::string describeJson(const nlohmann::json& value);

}  // namespace zelvor
