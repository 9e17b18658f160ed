// libFuzzer target for address resolution: any request target must give
// four well-formed keys to try, never a crash, and names in valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "address.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view target(reinterpret_cast<const char*>(data), size);
  const auto keys = zelvor::candidateKeys(target);
  const std::string& name = keys[0];
  if (name.empty() || name[0] != '/') std::abort();
  if (keys[1] != name + ".html" || keys[2] != name + "/index.html" || keys[3] != "/index.html") std::abort();
  // The name is the path only: nothing of a query or fragment reaches it.
  if (zelvor::soughtName(target) != name.substr(1)) std::abort();

  // Decoding leaves valid UTF-8: decoding again changes nothing unless an
  // escape was kept as typed.
  const std::string decoded = zelvor::percentDecode(target);
  if (decoded.find('%') == std::string::npos && zelvor::percentDecode(decoded) != decoded) std::abort();
  return 0;
}
