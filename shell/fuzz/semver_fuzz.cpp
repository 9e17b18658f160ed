// Semantic versions: two texts apart by a newline. Whatever reads as a
// version orders consistently, and reads back the same from its own text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "semver.h"

namespace {

int sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto newline = text.find('\n');
  const auto a = zelvor::SemVer::parse(text.substr(0, newline));
  const auto b = zelvor::SemVer::parse(newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1));
  for (const auto* version : {&a, &b}) {
    if (!*version) continue;
    if (zelvor::compare(**version, **version) != 0) __builtin_trap();
    const auto again = zelvor::SemVer::parse((*version)->toString());
    if (!again || zelvor::compare(*again, **version) != 0) __builtin_trap();
  }
  if (a && b && sign(zelvor::compare(*a, *b)) != -sign(zelvor::compare(*b, *a))) __builtin_trap();
  return 0;
}
