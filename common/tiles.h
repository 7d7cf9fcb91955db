// Tile codes of a stage: families, pictures and the clear test, shared by the game and the editor.
#pragma once

#include <cstdint>

using TileCode = std::int32_t;

inline constexpr int kGridColumns = 19;
inline constexpr int kGridRows = 19;
inline constexpr int kGridCells = kGridColumns * kGridRows;  // 361
inline constexpr int kCellPixels = 25;
inline constexpr int kTileSheetCells = 100;

inline constexpr TileCode kTileEmpty = -1;
inline constexpr TileCode kTileHidden = -2;
inline constexpr TileCode kTileSplit = 7;
inline constexpr TileCode kTileSpawner = 8;
inline constexpr TileCode kTileSolidFirst = 13;  // 13..19
inline constexpr TileCode kTileTurnUp = 20, kTileTurnDown = 21, kTileTurnLeft = 22, kTileTurnRight = 23;
inline constexpr TileCode kTileHardFirst = 24;  // 24..27 step towards 28
inline constexpr TileCode kTileTargetFirst = 30;  // 30..36
inline constexpr TileCode kTileBomb = 37;
inline constexpr int kHiddenBlockEditorCell = 38;

// The game's play grid: row by row, column u and row t at index 19t + u.
struct StageGrid {
  TileCode cell[kGridCells];
};

inline constexpr int GridIndex(int column, int row) { return kGridColumns * row + column; }

enum class TileFamily {
  kEmpty,
  kHiddenBlock,
  kPlainBlock,
  kSplitTile,
  kSpawnerTile,
  kSolidBlock,
  kTurnTile,
  kHardBlock,
  kTargetTile,
  kBombTile,
};

TileFamily FamilyOf(TileCode code);

// True when the code need not be broken for the stage to be cleared.
bool CountsAsCleared(TileCode code);

// The tile sheet cell that shows the code, or -1 for none. The game shows nothing for a hidden block;
// the editor shows it with cell 38. Codes outside the sheet have no picture in either program.
int GameSheetCell(TileCode code);
int EditorSheetCell(TileCode code);
