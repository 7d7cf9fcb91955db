// The format and size of a picture, read from its header alone, so that a picture too large for any screen
// of the programs is refused before a byte of it is decoded.
#include <cstdint>

#include "platform/shared/shared.h"

namespace {

std::uint32_t Be32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}
std::uint32_t Be16(const std::uint8_t* p) { return (static_cast<std::uint32_t>(p[0]) << 8) | p[1]; }
std::uint32_t Le32(const std::uint8_t* p) {
  return p[0] | (static_cast<std::uint32_t>(p[1]) << 8) | (static_cast<std::uint32_t>(p[2]) << 16) |
         (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint32_t Le16(const std::uint8_t* p) { return p[0] | (static_cast<std::uint32_t>(p[1]) << 8); }

// Sides are kept as 64-bit values until checked, so no claim can overflow an int.
bool Store(std::int64_t w, std::int64_t h, int* width, int* height) {
  if (w <= 0 || h <= 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

bool PngSize(const std::uint8_t* d, std::size_t size, int* width, int* height) {
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < 24) return false;
  for (int i = 0; i < 8; ++i) {
    if (d[i] != kSignature[i]) return false;
  }
  // The first chunk is the image header: length 13, then "IHDR", width, height.
  if (Be32(d + 8) != 13 || d[12] != 'I' || d[13] != 'H' || d[14] != 'D' || d[15] != 'R') return false;
  return Store(Be32(d + 16), Be32(d + 20), width, height);
}

bool BmpSize(const std::uint8_t* d, std::size_t size, int* width, int* height) {
  if (size < 18 || d[0] != 'B' || d[1] != 'M') return false;
  const std::uint32_t infoSize = Le32(d + 14);
  if (infoSize == 12) {  // the oldest header: 16-bit sides
    if (size < 26) return false;
    return Store(Le16(d + 18), Le16(d + 20), width, height);
  }
  if (infoSize < 16 || size < 26) return false;
  const std::int64_t w = static_cast<std::int32_t>(Le32(d + 18));
  std::int64_t h = static_cast<std::int32_t>(Le32(d + 22));
  if (h < 0) h = -h;  // rows stored top down
  return Store(w, h, width, height);
}

bool JpegSize(const std::uint8_t* d, std::size_t size, int* width, int* height) {
  if (size < 4 || d[0] != 0xFF || d[1] != 0xD8) return false;
  std::size_t p = 2;
  while (p + 1 < size) {
    if (d[p] != 0xFF) return false;
    while (p < size && d[p] == 0xFF) ++p;  // fill bytes
    if (p >= size) return false;
    const std::uint8_t marker = d[p++];
    // Markers that stand alone, without a length.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA) return false;  // no frame header before the data
    if (p + 2 > size) return false;
    const std::uint32_t length = Be16(d + p);
    if (length < 2 || p + length > size) return false;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 7) return false;
      // Precision, then height and width.
      return Store(Be16(d + p + 3), Be16(d + p + 5), width, height);
    }
    p += length;
  }
  return false;
}

}  // namespace

bool ReadPictureHeader(const std::uint8_t* data, std::size_t size, PictureFormat* format, int* width, int* height) {
  if (data == nullptr) return false;
  if (PngSize(data, size, width, height)) {
    *format = PictureFormat::kPng;
    return true;
  }
  if (BmpSize(data, size, width, height)) {
    *format = PictureFormat::kBmp;
    return true;
  }
  if (JpegSize(data, size, width, height)) {
    *format = PictureFormat::kJpeg;
    return true;
  }
  return false;
}
