#include "bundle.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cstring>

#include "bundle_format.h"

namespace zelvor {
namespace {

std::uint32_t readU32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) |
         static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

bool inBounds(std::size_t size, std::uint64_t offset, std::uint64_t length) {
  return offset <= size && length <= size - offset;
}

}  // namespace

Result<Bundle> Bundle::open(std::span<const std::uint8_t> blob) {
  using namespace bundle_format;
  if (blob.size() < kHeaderSize || std::memcmp(blob.data(), kMagic, 4) != 0) {
    return fail("page bundle: bad header");
  }
  if (readU32(blob, 4) != kVersion) return fail("page bundle: unknown version");
  const std::uint32_t count = readU32(blob, 8);
  if (!inBounds(blob.size(), kHeaderSize, std::uint64_t{count} * kRecordSize)) {
    return fail("page bundle: index out of bounds");
  }

  Bundle bundle;
  bundle.entries_.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t at = kHeaderSize + std::size_t{i} * kRecordSize;
    const std::uint32_t keyOff = readU32(blob, at);
    const std::uint32_t keyLen = readU32(blob, at + 4);
    const std::uint32_t dataOff = readU32(blob, at + 8);
    const std::uint32_t dataLen = readU32(blob, at + 12);
    const std::uint32_t rawLen = readU32(blob, at + 16);
    const std::uint32_t flags = readU32(blob, at + 20);
    if (!inBounds(blob.size(), keyOff, keyLen) || !inBounds(blob.size(), dataOff, dataLen)) {
      return fail("page bundle: entry out of bounds");
    }
    Entry entry;
    entry.key = std::string_view(reinterpret_cast<const char*>(blob.data() + keyOff), keyLen);
    entry.data = blob.subspan(dataOff, dataLen);
    entry.rawSize = rawLen;
    entry.stored = (flags & kStored) != 0;
    if (entry.stored && dataLen != rawLen) return fail("page bundle: stored entry size mismatch");
    if (!bundle.entries_.empty() && !(bundle.entries_.back().key < entry.key)) {
      return fail("page bundle: keys not strictly sorted");
    }
    bundle.entries_.push_back(entry);
  }
  return bundle;
}

const Bundle::Entry* Bundle::find(std::string_view key) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const Entry& e, std::string_view k) { return e.key < k; });
  if (it == entries_.end() || it->key != key) return nullptr;
  return &*it;
}

Result<std::string> Bundle::read(const Entry& entry) const {
  std::string out(entry.rawSize, '\0');
  if (entry.stored) {
    std::memcpy(out.data(), entry.data.data(), entry.rawSize);
    return out;
  }
  std::size_t decoded = out.size();
  const auto status = BrotliDecoderDecompress(entry.data.size(), entry.data.data(), &decoded,
                                              reinterpret_cast<std::uint8_t*>(out.data()));
  if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded != entry.rawSize) {
    return fail("page bundle: entry " + std::string(entry.key) + " is damaged");
  }
  return out;
}

}  // namespace zelvor
