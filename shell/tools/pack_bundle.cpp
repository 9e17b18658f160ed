// Build-time packer: turns the site folder into the bundle blob that the
// executable embeds. Usage: pack_bundle SITE_DIR OUT_FILE
#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "bundle_format.h"
#include "content_type.h"

namespace fs = std::filesystem;
using namespace zelvor::bundle_format;

namespace {

// Packs every regular file under SITE_DIR into one blob: for each file it records the raw size, a
// hex hash digest and a type string, and either brotli-compressed or stored bytes, holding them in
// an Item until all files are read. Items are then sorted by key and written as a header, a record
// table and a payload area whose offsets count from the start of the blob. The blob is written to
// a temporary file and then renamed over OUT_FILE.
struct Item {
  std::string key;
  std::string data;
  // The uncompressed length, kept even when data holds brotli output.
  std::uint32_t rawSize = 0;
  // Stays 0 for compressed entries and becomes kStored when data holds the raw bytes.
  std::uint32_t flags = 0;
  std::string digest;
  std::string signatureType;
};

// Formats that are compressed already gain nothing from brotli.
bool alreadyCompressed(const fs::path& path) {
  const std::string ext = path.extension().string();
  // The match is exact and case sensitive, so ".PNG" is still compressed.
  return ext == ".png" || ext == ".woff2" || ext == ".zip" || ext == ".jpg" || ext == ".gz";
}

bool readFile(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // An empty file gives an empty string and true, and only a bad stream reports failure.
  return !in.bad();
}

bool compress(const std::string& raw, std::string& out) {
  // Inputs above 2u << 20 = 2,097,152 bytes use quality 9 rather than the maximum of 11.
  const int quality = raw.size() > (2u << 20) ? 9 : BROTLI_MAX_QUALITY;
  std::size_t size = BrotliEncoderMaxCompressedSize(raw.size());
  // A zero bound means brotli could not compute one, so the raw size plus 1024 spare bytes is used
  // instead.
  if (size == 0) size = raw.size() + 1024;
  out.resize(size);
  // size goes in as the buffer capacity and comes back as the number of bytes written, which the
  // later resize keeps.
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                             reinterpret_cast<const std::uint8_t*>(raw.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    return false;
  }
  out.resize(size);
  return true;
}

std::string digestOf(const std::string& raw) {
  unsigned char hash[kDigestBytes];
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(raw.data()), raw.size(), nullptr, 0);
  char hex[kDigestBytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
  // sodium_bin2hex ends the text with a NUL, so the string holds exactly kDigestBytes * 2 hex
  // characters.
  return hex;
}

void putU32(std::string& out, std::uint32_t v) {
  // Bytes are written little-endian, so 0x01020304 becomes 04 03 02 01.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: pack_bundle SITE_DIR OUT_FILE\n";
    return 2;
  }
  // libsodium must be started before digestOf hashes anything.
  if (sodium_init() < 0) {
    std::cerr << "pack_bundle: libsodium failed to start\n";
    return 1;
  }
  const fs::path root = argv[1];
  const fs::path outPath = argv[2];
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    std::cerr << "pack_bundle: not a folder: " << root << "\n";
    return 1;
  }

  std::vector<Item> items;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::follow_directory_symlink, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    Item item;
    // Keys use forward slashes on every platform, for example "/css/site.css".
    item.key = "/" + fs::relative(it->path(), root).generic_string();
    std::string raw;
    if (!readFile(it->path(), raw)) {
      std::cerr << "pack_bundle: cannot read " << it->path() << "\n";
      return 1;
    }
    // The record stores the raw size in 32 bits.
    if (raw.size() > 0xffffffffu) {
      std::cerr << "pack_bundle: file too large: " << it->path() << "\n";
      return 1;
    }
    item.rawSize = static_cast<std::uint32_t>(raw.size());
    item.digest = digestOf(raw);
    item.signatureType = std::string(zelvor::signatureType(raw));
    if (alreadyCompressed(it->path())) {
      item.flags = kStored;
      item.data = std::move(raw);
    } else if (!compress(raw, item.data)) {
      std::cerr << "pack_bundle: brotli failed on " << it->path() << "\n";
      return 1;
    }
    items.push_back(std::move(item));
  }
  if (ec) {
    std::cerr << "pack_bundle: " << ec.message() << "\n";
    return 1;
  }
  // Sorting makes the output order independent of the order in which the folder is listed.
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.key < b.key; });

  // The header is 4 magic bytes, then the version, the entry count and a zero word.
  std::string blob(kMagic, 4);
  putU32(blob, kVersion);
  putU32(blob, static_cast<std::uint32_t>(items.size()));
  putU32(blob, 0);
  // The payload starts after the header and the whole table, so every offset is an absolute
  // position in the blob; for 3 items it starts at kHeaderSize + 3 * kRecordSize.
  std::uint64_t offset = kHeaderSize + std::uint64_t{kRecordSize} * items.size();
  std::string payload;
  for (const Item& item : items) {
    const std::uint64_t keyOff = offset + payload.size();
    payload += item.key;
    const std::uint64_t dataOff = offset + payload.size();
    payload += item.data;
    const std::uint64_t digestOff = offset + payload.size();
    payload += item.digest;
    const std::uint64_t typeOff = offset + payload.size();
    payload += item.signatureType;
    // This is checked after each item's bytes are appended, so the 32-bit casts below cannot
    // truncate.
    if (offset + payload.size() > 0xffffffffu) {
      std::cerr << "pack_bundle: bundle exceeds 4 GiB\n";
      return 1;
    }
    // Each record holds ten words: the key offset and length, the data offset and length, the raw
    // size, the flags, the digest offset and length, and the type offset and length.
    putU32(blob, static_cast<std::uint32_t>(keyOff));
    putU32(blob, static_cast<std::uint32_t>(item.key.size()));
    putU32(blob, static_cast<std::uint32_t>(dataOff));
    putU32(blob, static_cast<std::uint32_t>(item.data.size()));
    putU32(blob, item.rawSize);
    putU32(blob, item.flags);
    putU32(blob, static_cast<std::uint32_t>(digestOff));
    putU32(blob, static_cast<std::uint32_t>(item.digest.size()));
    putU32(blob, static_cast<std::uint32_t>(typeOff));
    putU32(blob, static_cast<std::uint32_t>(item.signatureType.size()));
  }
  blob += payload;

  // OUT_FILE is replaced only after the whole blob has been written successfully.
  const fs::path tmp = outPath.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(blob.data(), static_cast<std::streamsize>(blob.size()));
    if (!out) {
      std::cerr << "pack_bundle: cannot write " << tmp << "\n";
      return 1;
    }
  }
  // The stream's scope has ended, so the file is closed before it is renamed.
  fs::rename(tmp, outPath, ec);
  if (ec) {
    std::cerr << "pack_bundle: " << ec.message() << "\n";
    return 1;
  }
  std::cout << "pack_bundle: " << items.size() << " entries, " << blob.size() << " bytes\n";
  return 0;
}
