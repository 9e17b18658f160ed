// On-disk layout of the packed page bundle, shared by the packer and the reader.
//
//   header  : magic "ZLVB", u32 version, u32 entry count, u32 reserved
//   index   : count records of six u32 (key offset, key length, data offset,
//             data length, raw length, flags), sorted by key bytes
//   payload : keys and entry data, addressed by offsets from the blob start
//
// All integers are little-endian. An entry's data is either one brotli stream
// or, for already-compressed formats, the raw bytes (flag kStored).
#pragma once

#include <cstdint>

namespace zelvor::bundle_format {

inline constexpr char kMagic[4] = {'Z', 'L', 'V', 'B'};
inline constexpr std::uint32_t kVersion = 1;
inline constexpr std::uint32_t kHeaderSize = 16;
inline constexpr std::uint32_t kRecordSize = 24;
inline constexpr std::uint32_t kStored = 1;

}  // namespace zelvor::bundle_format
