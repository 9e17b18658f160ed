// The update manifest reader over any bytes an endpoint may send: it never
// crashes or recurses without bound, and its messages quote only a short cut.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "update_manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  auto manifest = zelvor::update::parseManifest(body);
  if (!manifest) {
    if (manifest.error().message.size() > 400) __builtin_trap();
    return 0;
  }
  (void)zelvor::update::pickPlatform(*manifest, "linux", "x86_64", "bin");
  if (manifest->pubDate && !zelvor::update::isRfc3339(*manifest->pubDate)) __builtin_trap();
  return 0;
}
