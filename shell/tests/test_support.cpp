#include "test_support.h"

#include <fstream>
#include <iterator>

namespace zelvor::test {

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
  const std::string text = readFile(path);
  return {text.begin(), text.end()};
}

}  // namespace zelvor::test
