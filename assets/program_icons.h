// The programs' window icons as plain pixels: drawn by assets/icons.cpp when the programs are built (see
// nubera-icon-array), handed to the platform by each program's main through SetProgramIcon.
#pragma once

#include <cstdint>

inline constexpr int kProgramIconSize = 64;

// kProgramIconSize x kProgramIconSize ARGB8888 pixels (0xAARRGGBB, not premultiplied), row by row.
extern const std::uint32_t kGameIconPixels[kProgramIconSize * kProgramIconSize];
extern const std::uint32_t kEditorIconPixels[kProgramIconSize * kProgramIconSize];
