#include "minisign.h"

#include <sodium.h>

#include <cstring>
#include <vector>

namespace zelvor::minisign {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";
constexpr std::size_t kMaxLine = 8192;

bool sodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::string_view trimLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  return line;
}

Result<std::vector<std::string_view>> lines(std::string_view text, std::size_t maxLines) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.size() > kMaxLine) return fail("signature: line too long");
    out.push_back(trimLineEnd(line));
    if (out.size() > maxLines) return fail("signature: too many lines");
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

}  // namespace

Result<std::string> base64Decode(std::string_view text) {
  if (!sodiumReady()) return fail("libsodium could not start");
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), "\r\n",
                        &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return fail("not valid Base64");
  }
  out.resize(length);
  return out;
}

std::string base64Encode(std::string_view bytes) {
  sodiumReady();
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

Result<PublicKey> parsePublicKey(std::string_view text) {
  auto all = lines(text, 2);
  if (!all) return std::unexpected(all.error());
  if (all->empty()) return fail("public key: empty");
  std::string_view keyLine = all->back();
  if (all->size() == 2 && !(*all)[0].starts_with(kUntrusted)) return fail("public key: bad comment line");
  auto raw = base64Decode(keyLine);
  if (!raw || raw->size() != 42) return fail("public key: not a minisign public key");
  if ((*raw)[0] != 'E' || (*raw)[1] != 'd') return fail("public key: unsupported algorithm");
  PublicKey key;
  std::memcpy(key.keyId.data(), raw->data() + 2, 8);
  std::memcpy(key.key.data(), raw->data() + 10, 32);
  return key;
}

Result<PublicKey> parseEncodedPublicKey(std::string_view base64) {
  auto text = base64Decode(base64);
  if (!text) return fail("update public key: not valid Base64");
  return parsePublicKey(*text);
}

Result<std::string> verify(const PublicKey& key, std::string_view signatureFile, std::string_view data) {
  if (!sodiumReady()) return fail("libsodium could not start");
  auto all = lines(signatureFile, 4);
  if (!all) return std::unexpected(all.error());
  if (all->size() != 4 || !(*all)[0].starts_with(kUntrusted) || !(*all)[2].starts_with(kTrusted)) {
    return fail("signature: not a minisign signature file");
  }
  auto sig = base64Decode((*all)[1]);
  if (!sig || sig->size() != 74) return fail("signature: bad signature line");
  const bool prehashed = (*sig)[0] == 'E' && (*sig)[1] == 'D';
  const bool legacy = (*sig)[0] == 'E' && (*sig)[1] == 'd';
  if (!prehashed && !legacy) return fail("signature: unsupported algorithm");
  if (std::memcmp(sig->data() + 2, key.keyId.data(), 8) != 0) {
    return fail("signature: made with another key than the update public key");
  }
  const auto* signature = reinterpret_cast<const unsigned char*>(sig->data() + 10);

  int verified = -1;
  if (prehashed) {
    unsigned char hash[crypto_generichash_BYTES_MAX];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
    verified = crypto_sign_verify_detached(signature, hash, sizeof hash, key.key.data());
  } else {
    verified = crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                                           key.key.data());
  }
  if (verified != 0) return fail("signature: does not match the downloaded file");

  const std::string_view trusted = (*all)[2].substr(kTrusted.size());
  auto global = base64Decode((*all)[3]);
  if (!global || global->size() != crypto_sign_BYTES) return fail("signature: bad global signature line");
  std::string signed_(sig->data() + 10, 64);
  signed_.append(trusted);
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                  reinterpret_cast<const unsigned char*>(signed_.data()), signed_.size(),
                                  key.key.data()) != 0) {
    return fail("signature: trusted comment does not match its signature");
  }
  return std::string(trusted);
}

}  // namespace zelvor::minisign
