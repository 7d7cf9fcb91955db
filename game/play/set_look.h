// The look the stage sets' panels share: the game's set list and the editor's set panel.
#pragma once

#include "platform/platform.h"

namespace play {

inline constexpr Color kSetPanelColor = 0x101830;
inline constexpr Color kSetFrameColor = 0xFFE060;
inline constexpr Color kSetHighlightColor = 0x2850A0;
inline constexpr Color kSetHeadColor = 0xFFE060;
inline constexpr Color kSetTextColor = 0xFFFFFF;
inline constexpr Color kSetEdgeColor = 0x080808;  // not 0: 0 draws no edge

}  // namespace play
