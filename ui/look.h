// The colours the ui's boxes, prompts and lists share, so a box and the list beside it keep one look.
#pragma once

#include <cstdint>

namespace ui {

inline constexpr std::uint32_t kPanelColor = 0x1C2333;
inline constexpr std::uint32_t kBorderColor = 0xA8B4D0;   // frames, and the list's second lines
inline constexpr std::uint32_t kHeadingColor = 0x2F4F9A;  // box captions, the list's heading
inline constexpr std::uint32_t kTextColor = 0xFFFFFF;
inline constexpr std::uint32_t kChosenColor = 0x3D64BE;   // buttons, the highlighted list entry
inline constexpr std::uint32_t kFocusColor = 0xFFE060;    // the focused button's ring, text being composed

}  // namespace ui
