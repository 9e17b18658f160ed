// Errors are values at boundaries: every fallible call returns Result<T>.
// An error carries a kind, for callers that answer differently by cause (a
// damaged entry is a server fault, a missing one is not), and a message for
// people.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace zelvor {

enum class ErrorKind {
  Failed,     // nothing more specific to say
  NotFound,   // nothing answers to the name asked for
  Damaged,    // stored data fails its own checks
  Invalid,    // input refused by the rules it must follow
  Refused,    // not permitted to this caller
  Network,    // the transport to a remote endpoint failed
  Signature,  // a signature or key does not verify
};

std::string_view toString(ErrorKind kind);

struct Error {
  ErrorKind kind = ErrorKind::Failed;
  std::string message;
};

template <typename T>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(ErrorKind kind, std::string message) {
  return std::unexpected<Error>(Error{kind, std::move(message)});
}

inline std::unexpected<Error> fail(std::string message) { return fail(ErrorKind::Failed, std::move(message)); }

}  // namespace zelvor
