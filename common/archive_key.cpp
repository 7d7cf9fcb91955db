// The archive keys, in one place: the reader and the packer must agree on them.
#include "common/archive.h"

namespace {
// Stored as a constant and turned into the key at run time, so the key bytes do not sit in the binary
// as one plain string.
constexpr std::uint8_t kKeySource[kArchiveKeyBytes] = {0x4E, 0x75, 0x62, 0x65, 0x72, 0x61,
                                                      0x53, 0x68, 0x6F, 0x6F, 0x74, 0x21};
constexpr std::uint8_t kFallbackByte = 0xAA;
}  // namespace

void DefaultArchiveKey(std::uint8_t key[kArchiveKeyBytes]) {
  for (int i = 0; i < kArchiveKeyBytes; ++i) {
    const std::uint8_t b = kKeySource[i];
    // Rotate left by 3, then invert: any fixed per-byte bijection would do.
    key[i] = static_cast<std::uint8_t>(~((b << 3) | (b >> 5)));
  }
}

void FallbackArchiveKey(std::uint8_t key[kArchiveKeyBytes]) {
  for (int i = 0; i < kArchiveKeyBytes; ++i) key[i] = kFallbackByte;
}

void ScrambleArchiveBytes(std::uint8_t* bytes, std::size_t size, std::uint64_t offset,
                          const std::uint8_t key[kArchiveKeyBytes]) {
  std::size_t k = static_cast<std::size_t>(offset % kArchiveKeyBytes);
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] ^= key[k];
    if (++k == kArchiveKeyBytes) k = 0;
  }
}
