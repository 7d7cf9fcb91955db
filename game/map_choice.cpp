// The draw that picks one of a stage's built-in maps and puts it into the play grid.
#include <algorithm>

#include "game/game.h"

namespace game {

namespace {

// The variant of stage n, by exactly the stage's chain of draws: later draws are made only when reached,
// so the number of GetRandom calls depends on the values drawn.
int DrawVariant(int n) {
  switch (n) {
    case 1:
      return GetRandom(3);
    case 2:
      return GetRandom(2);
    case 3:
      if (GetRandom(1) == 0) return 0;
      if (GetRandom(1) == 0) return 1;
      return GetRandom(2) == 0 ? 2 : 3;
    case 4:
      if (GetRandom(4) == 0) return 0;
      if (GetRandom(2) == 0) return 1;
      // Steps three to five stop on 1 and go on on 0 or 2.
      if (GetRandom(2) == 1) return 2;
      if (GetRandom(2) == 1) return 3;
      if (GetRandom(2) == 1) return 4;
      return GetRandom(2) == 0 ? 5 : 6;
    case 5:
      return GetRandom(8);
    default:
      return 0;  // the last stage has a single map and draws nothing
  }
}

}  // namespace

void ChooseStageMap(int n) {
  if (n < 1 || n > kBuiltInStages) return;
  const TileCode* map = kStageMaps[FirstMapOfStage(n) + DrawVariant(n)];
  // The whole grid, border included, so nothing of an earlier stage survives.
  std::copy(map, map + kGridCells, g_play.grid.cell);
}

}  // namespace game
