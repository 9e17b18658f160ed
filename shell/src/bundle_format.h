// On-disk layout of the packed page bundle, shared by the packer and the reader.
//
//   header  : magic "ZLVB", u32 version, u32 entry count, u32 reserved
//   index   : count records of ten u32 (key offset, key length, data offset,
//             data length, raw length, flags, digest offset, digest length,
//             signature-type offset, signature-type length), sorted by key bytes
//   payload : keys, entry data, digests and types, addressed by offsets from
//             the blob start
//
// All integers are little-endian. An entry's data is either one brotli stream
// or, for already-compressed formats, the raw bytes (flag kStored). The
// digest is the hex of a 128-bit BLAKE2b of the raw bytes: the entry's
// validator on the wire and the check that its data came through intact. The
// signature type is the content type the raw bytes announce, possibly empty.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zelvor::bundle_format {

inline constexpr char kMagic[4] = {'Z', 'L', 'V', 'B'};
inline constexpr std::uint32_t kVersion = 2;
inline constexpr std::uint32_t kHeaderSize = 16;
inline constexpr std::uint32_t kRecordSize = 40;
inline constexpr std::uint32_t kStored = 1;
inline constexpr std::size_t kDigestBytes = 16;

}  // namespace zelvor::bundle_format
