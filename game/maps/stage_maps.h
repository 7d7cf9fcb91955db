// The built-in map catalogue: constant data only, so a tool can read the maps without the game or a backend.
#pragma once

#include "common/tiles.h"

namespace game {

inline constexpr int kBuiltInStages = 6;
inline constexpr int kStageMapCount = 28;

// Row by row (index 19 x row + column), as the play grid holds them.
extern const TileCode kStageMaps[kStageMapCount][kGridCells];

// First catalogue index and number of maps of stage n (1..6); -1 and 0 for any other n.
int FirstMapOfStage(int n);
int MapCountOfStage(int n);

}  // namespace game
