// Read-only view of the packed page bundle: lookup by exact key, O(log n).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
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
    bool stored = false;                  // raw bytes rather than a brotli stream
    std::string_view digest;              // hex hash of the raw bytes, fixed when packed
    std::string_view signatureType;       // content type the raw bytes announce, or empty
  };

  // Validates the blob (magic, bounds, strict key order) and indexes it.
  // The bytes must outlive the bundle.
  static Result<Bundle> open(std::span<const std::uint8_t> blob);

  // Exact, case-sensitive lookup; nullptr when absent.
  const Entry* find(std::string_view key) const;

  // The entry's bytes exactly as they were packed; a Damaged error when they
  // do not decode or do not match their digest.
  Result<std::string> read(const Entry& entry) const;

  // Whether the entry's stored data is intact, so that it may be sent as it
  // is stored. Decodes the entry the first time only; safe from any thread.
  Result<void> check(const Entry& entry) const;

  const std::vector<Entry>& entries() const { return entries_; }

 private:
  enum : std::uint8_t { kUnchecked, kIntact, kDamaged };
  Result<void> damaged(const Entry& entry) const;

  std::vector<Entry> entries_;  // sorted by key
  // Per entry, whether its data has been found intact or damaged.
  std::unique_ptr<std::atomic<std::uint8_t>[]> state_;
};

// The bundle linked into this executable.
std::span<const std::uint8_t> embeddedBundleBytes();

}  // namespace zelvor
