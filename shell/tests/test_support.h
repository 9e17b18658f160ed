#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zelvor::test {

std::string readFile(const std::filesystem::path& path);
std::vector<std::uint8_t> readBytes(const std::filesystem::path& path);

}  // namespace zelvor::test
