// Read-only view of the packed page bundle: lookup by exact key, O(log n).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace zelvor {

class Bundle {
 public:
  struct Entry {
    std::string_view key;
    std::span<const std::uint8_t> data;  // as stored (brotli or raw)
    std::uint32_t rawSize = 0;
    bool stored = false;
  };

  // Validates the blob (magic, bounds, strict key order) and indexes it.
  // The bytes must outlive the bundle.
  static Result<Bundle> open(std::span<const std::uint8_t> blob);

  // Exact, case-sensitive lookup; nullptr when absent.
  const Entry* find(std::string_view key) const;

  // The entry's bytes exactly as they were packed.
  Result<std::string> read(const Entry& entry) const;

  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;  // sorted by key
};

// The bundle linked into this executable.
std::span<const std::uint8_t> embeddedBundleBytes();

}  // namespace zelvor
