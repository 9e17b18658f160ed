#include "result.h"

namespace zelvor {

std::string_view toString(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::Failed: return "failed";
    case ErrorKind::NotFound: return "not found";
    case ErrorKind::Damaged: return "damaged";
    case ErrorKind::Invalid: return "invalid";
    case ErrorKind::Refused: return "refused";
    case ErrorKind::Network: return "network";
    case ErrorKind::Signature: return "signature";
  }
  return "failed";
}

}  // namespace zelvor
