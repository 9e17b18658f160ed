// Verification of minisign signatures (Ed25519, plain or over a BLAKE2b-512
// prehash), as used for signed update installers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "result.h"

namespace zelvor::minisign {

struct PublicKey {
  std::array<std::uint8_t, 8> keyId{};
  std::array<std::uint8_t, 32> key{};
};

// `text` is the content of a minisign public-key file (comment line, then
// the Base64 key line), or just the Base64 key line.
Result<PublicKey> parsePublicKey(std::string_view text);

// The update settings carry the public-key file Base64-encoded once more.
Result<PublicKey> parseEncodedPublicKey(std::string_view base64);

// Checks `signatureFile` (the text of a .minisig file) over `data` with `key`:
// strict parse, algorithm, key id, signature, then the global signature over
// the trusted comment. Returns the trusted comment.
Result<std::string> verify(const PublicKey& key, std::string_view signatureFile, std::string_view data);

// Base64 (standard alphabet, padding required) and back; libsodium's.
Result<std::string> base64Decode(std::string_view text);
std::string base64Encode(std::string_view bytes);

}  // namespace zelvor::minisign
