// What the files of platform/shared share among themselves (not for the backends).
#pragma once

#include <cstdint>

namespace shared_detail {

// The canvas: kScreenWidth x kScreenHeight XRGB8888, the X byte always 0.
std::uint32_t* Canvas();

// The draw brightness of SetDrawBrightness: true when every channel is 255.
bool BrightnessIsFull();
// The colour under the draw brightness (0x00RRGGBB in and out).
std::uint32_t ApplyBrightness(std::uint32_t rgb);

// dst blended towards src by coverage a (0..255), per channel, exact rounding of (src*a + dst*(255-a)) / 255.
inline std::uint32_t BlendPixel(std::uint32_t dst, std::uint32_t src, std::uint32_t a) {
  const std::uint32_t na = 255 - a;
  std::uint32_t r = ((src >> 16) & 0xFF) * a + ((dst >> 16) & 0xFF) * na + 128;
  std::uint32_t g = ((src >> 8) & 0xFF) * a + ((dst >> 8) & 0xFF) * na + 128;
  std::uint32_t b = (src & 0xFF) * a + (dst & 0xFF) * na + 128;
  r = (r + (r >> 8)) >> 8;
  g = (g + (g >> 8)) >> 8;
  b = (b + (b >> 8)) >> 8;
  return (r << 16) | (g << 8) | b;
}

// Pictures (draw.cpp) and font (text.cpp) set-up and release, called by SharedInit / SharedEnd.
void InitPictures();
void ReleasePictures();
bool InitText(char* error, int errorSize);
void ReleaseText();

}  // namespace shared_detail
