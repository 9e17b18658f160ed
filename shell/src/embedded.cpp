#include "bundle.h"

// Symbols placed by the assembler blob around the packed bundle.
extern "C" const std::uint8_t zelvor_bundle_start[];
extern "C" const std::uint8_t zelvor_bundle_end[];

namespace zelvor {

std::span<const std::uint8_t> embeddedBundleBytes() {
  return {zelvor_bundle_start, static_cast<std::size_t>(zelvor_bundle_end - zelvor_bundle_start)};
}

}  // namespace zelvor
