// Semantic versions ("1.2.3", "v1.2.3-rc.1+build") and their order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace zelvor {

struct SemVer {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre;  // pre-release identifiers; build metadata is dropped

  static Result<SemVer> parse(std::string_view text);
  std::string toString() const;
};

// <0, 0, >0 as a is lower than, equal to (in precedence), or greater than b.
int compare(const SemVer& a, const SemVer& b);

}  // namespace zelvor
