// The tile code table.
#include "common/tiles.h"

// The tested codes and ranges do not overlap. Unknown negatives such as -3 reach the last line and
// become plain blocks.
TileFamily FamilyOf(TileCode code) {
  if (code == kTileEmpty) return TileFamily::kEmpty;
  if (code == kTileHidden) return TileFamily::kHiddenBlock;
  if (code == kTileSplit) return TileFamily::kSplitTile;
  if (code == kTileSpawner) return TileFamily::kSpawnerTile;
  if (code >= 13 && code <= 19) return TileFamily::kSolidBlock;
  if (code >= 20 && code <= 23) return TileFamily::kTurnTile;
  if (code >= 24 && code <= 27) return TileFamily::kHardBlock;
  if (code >= 30 && code <= 36) return TileFamily::kTargetTile;
  if (code == kTileBomb) return TileFamily::kBombTile;
  return TileFamily::kPlainBlock;  // 0..6, 9..12, 28, 29, 38 and every code no family names
}

// Hard blocks (24..27) and targets (30..36) return false, so they must be broken; a hidden block,
// being negative, need not be.
bool CountsAsCleared(TileCode code) {
  if (code <= -1) return true;
  if (code == 7 || code == 8) return true;
  if (code >= 13 && code <= 23) return true;
  return code == kTileBomb;
}

int GameSheetCell(TileCode code) {
  return (code >= 0 && code < kTileSheetCells) ? code : -1;
}

// The hidden code is negative, so it must be caught before GameSheetCell, which would give -1.
int EditorSheetCell(TileCode code) {
  if (code == kTileHidden) return kHiddenBlockEditorCell;
  return GameSheetCell(code);
}
