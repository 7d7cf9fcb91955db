// The one palette every picture is painted from: dark-to-light ramps lit from the top left, plus ink and paper.
#pragma once

#include <cstdint>

namespace art {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr bool operator==(const Rgba&) const = default;
};

constexpr Rgba Opaque(int r, int g, int b) {
  return Rgba{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), 255};
}

inline constexpr Rgba kClear{0, 0, 0, 0};
// Pure black is see-through where the programs draw with transparency, so visible darks use this ink.
inline constexpr Rgba kInk = Opaque(14, 12, 28);
inline constexpr Rgba kPaper = Opaque(252, 250, 242);

// Five shades, index 0 darkest (shadow side, bottom right) to 4 lightest (lit side, top left).
struct Ramp {
  Rgba c[5];
  constexpr Rgba operator[](int i) const { return c[i < 0 ? 0 : (i > 4 ? 4 : i)]; }
};

inline constexpr Ramp kRed{{Opaque(96, 20, 40), Opaque(164, 34, 50), Opaque(222, 62, 62), Opaque(248, 118, 100), Opaque(255, 190, 170)}};
inline constexpr Ramp kOrange{{Opaque(112, 46, 22), Opaque(188, 86, 30), Opaque(238, 138, 46), Opaque(252, 186, 90), Opaque(255, 228, 166)}};
inline constexpr Ramp kYellow{{Opaque(114, 86, 18), Opaque(190, 150, 26), Opaque(242, 206, 50), Opaque(252, 234, 114), Opaque(255, 250, 200)}};
inline constexpr Ramp kLime{{Opaque(54, 86, 20), Opaque(100, 144, 28), Opaque(156, 200, 46), Opaque(204, 232, 100), Opaque(238, 252, 180)}};
inline constexpr Ramp kGreen{{Opaque(20, 70, 42), Opaque(34, 122, 58), Opaque(72, 174, 76), Opaque(140, 214, 110), Opaque(206, 244, 176)}};
inline constexpr Ramp kTeal{{Opaque(14, 66, 74), Opaque(22, 112, 120), Opaque(40, 166, 162), Opaque(108, 214, 198), Opaque(190, 244, 230)}};
inline constexpr Ramp kSky{{Opaque(26, 76, 120), Opaque(40, 128, 186), Opaque(80, 184, 236), Opaque(150, 220, 250), Opaque(216, 244, 255)}};
inline constexpr Ramp kBlue{{Opaque(26, 36, 100), Opaque(38, 72, 164), Opaque(62, 118, 224), Opaque(112, 168, 246), Opaque(192, 220, 255)}};
inline constexpr Ramp kPurple{{Opaque(54, 26, 92), Opaque(94, 46, 152), Opaque(142, 78, 204), Opaque(188, 132, 234), Opaque(230, 198, 255)}};
inline constexpr Ramp kPink{{Opaque(98, 24, 74), Opaque(166, 46, 118), Opaque(224, 86, 162), Opaque(246, 146, 198), Opaque(255, 206, 230)}};
inline constexpr Ramp kBrown{{Opaque(64, 38, 30), Opaque(106, 64, 42), Opaque(152, 98, 60), Opaque(198, 148, 98), Opaque(234, 206, 162)}};
inline constexpr Ramp kSteel{{Opaque(38, 42, 58), Opaque(72, 80, 100), Opaque(114, 124, 144), Opaque(166, 176, 192), Opaque(222, 228, 238)}};
inline constexpr Ramp kStone{{Opaque(58, 50, 48), Opaque(96, 86, 80), Opaque(138, 126, 114), Opaque(182, 170, 152), Opaque(222, 212, 194)}};
inline constexpr Ramp kNight{{Opaque(10, 12, 30), Opaque(18, 22, 50), Opaque(30, 36, 74), Opaque(46, 54, 102), Opaque(68, 80, 136)}};
inline constexpr Ramp kCream{{Opaque(190, 176, 150), Opaque(218, 206, 182), Opaque(238, 230, 210), Opaque(248, 244, 232), Opaque(255, 253, 247)}};

// The direction light comes from: up and to the left, towards the viewer.
inline constexpr double kLightX = -0.55, kLightY = -0.62, kLightZ = 0.56;

}  // namespace art
