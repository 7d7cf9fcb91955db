// Little-endian 32-bit words of the file records, the same bytes on every machine.
#pragma once

#include <cstdint>

// Builds and splits integers byte by byte with shifts, lowest byte first, so p needs no alignment,
// only two or four accessible bytes.
inline std::int32_t LoadLe32(const std::uint8_t* p) {
  const std::uint32_t u = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                          (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  return static_cast<std::int32_t>(u);
}

inline std::uint32_t LoadLeU32(const std::uint8_t* p) { return static_cast<std::uint32_t>(LoadLe32(p)); }

inline std::uint16_t LoadLeU16(const std::uint8_t* p) {
  // Both bytes are promoted to int, so the shifted one is at most 65280 and cannot overflow.
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline void StoreLe32(std::uint8_t* p, std::int32_t value) {
  // Unsigned, so that negative values split predictably: -2 becomes 0xFFFFFFFE and is stored as FE
  // FF FF FF.
  const std::uint32_t u = static_cast<std::uint32_t>(value);
  p[0] = static_cast<std::uint8_t>(u);
  p[1] = static_cast<std::uint8_t>(u >> 8);
  p[2] = static_cast<std::uint8_t>(u >> 16);
  p[3] = static_cast<std::uint8_t>(u >> 24);
}

inline void StoreLeU16(std::uint8_t* p, std::uint16_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
}
