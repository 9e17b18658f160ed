// Errors are values at boundaries: every fallible call returns Result<T>.
#pragma once

#include <expected>
#include <string>

namespace zelvor {

struct Error {
  std::string message;
};

template <typename T>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(std::string message) {
  return std::unexpected<Error>(Error{std::move(message)});
}

}  // namespace zelvor
