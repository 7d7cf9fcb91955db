// The tile pass: every cell of the play grid drawn and applied to every ball, in row order, then the clear test.
#include <limits>

#include "game/play/play_internal.h"

namespace play {

namespace {

// Inclusive ranges of ball x and y relative to the cell's top-left corner.
struct Window {
  std::int32_t left, right, top, bottom;
};

constexpr Window kTouchBox = {-15, 24, -15, 24};
// Solid and plain faces differ by a pixel in several bounds; each set is kept as it plays.
constexpr Window kSolidLeft = {-15, -11, -15, 25};
constexpr Window kSolidRight = {24, 28, -15, 25};
constexpr Window kSolidBottom = {-14, 24, 24, 28};
constexpr Window kSolidTop = {-14, 24, -19, -15};
constexpr Window kPlainBottom = {-14, 23, 24, 28};
constexpr Window kPlainTop = {-14, 23, -19, -15};
constexpr Window kPlainLeft = {-15, -11, -15, 24};
constexpr Window kPlainRight = {24, 28, -15, 26};

constexpr std::int32_t kPlainPoints = 53;
constexpr std::int32_t kTargetPoints = 34;
constexpr std::int32_t kSpawnerTouchesPerBall = 5;  // the sixth touch releases

bool Inside(const Ball& ball, const Window& w, std::int32_t x0, std::int32_t y0) {
  return ball.x >= x0 + w.left && ball.x <= x0 + w.right && ball.y >= y0 + w.top && ball.y <= y0 + w.bottom;
}

void AddPoints(PlayField& field, std::int32_t points) {
  const std::int32_t max = std::numeric_limits<std::int32_t>::max();
  field.score = field.score > max - points ? max : field.score + points;
}

void PlayBreak(const PlayAssets& assets) { PlaySound(assets.breakSound, kPlayBackground, kPlayFromStart); }

// What a bomb leaves standing: empty cells, split, spawner, solid and turn tiles, other bombs.
bool SurvivesBomb(TileCode code) {
  return code == kTileEmpty || code == kTileSplit || code == kTileSpawner ||
         (code >= kTileSolidFirst && code <= kTileTurnRight) || code == kTileBomb;
}

void Detonate(PlayField& field) {
  for (TileCode& code : field.grid.cell) {
    if (!SurvivesBomb(code)) code = kTileEmpty;
  }
}

// The released ball starts where the touching ball is, in a random direction.
void Release(PlayField& field, std::int32_t slot, const Ball& from) {
  Ball& ball = field.balls.slot[slot];
  ball.active = 1;
  ball.x = from.x;
  ball.y = from.y;
  ball.h = GetRandom(kMotionBackFast);
  ball.v = GetRandom(kMotionBackFast);
}

// Hidden, solid and hard blocks. Every face hit rewrites the cell from the code at the start of the
// visit, so any number of hits steps a hard block once.
void BounceOffSolid(const PlayAssets& assets, Ball& ball, TileCode code, TileCode& cell, std::int32_t x0,
                    std::int32_t y0) {
  TileCode after = code;
  if (code == kTileHidden) after = kTileSolidFirst;
  if (code >= kTileHardFirst && code <= kTileHardFirst + 3) after = code + 1;
  if (Inside(ball, kSolidLeft, x0, y0)) {
    PlayBounce(assets);
    ball.h = kMotionBack + GetRandom(1);
    cell = after;
  }
  if (Inside(ball, kSolidRight, x0, y0)) {
    PlayBounce(assets);
    ball.h = kMotionForward + GetRandom(1);
    cell = after;
  }
  if (Inside(ball, kSolidBottom, x0, y0)) {
    PlayBounce(assets);
    ball.v = kMotionForward + GetRandom(1);
    cell = after;
  }
  if (Inside(ball, kSolidTop, x0, y0)) {
    PlayBounce(assets);
    ball.v = kMotionBack + GetRandom(1);
    cell = after;
  }
}

void BreakPlain(PlayField& field, const PlayAssets& assets, TileCode& cell) {
  PlayBreak(assets);
  AddPoints(field, kPlainPoints);
  cell = kTileEmpty;
  field.lastBreakMs = GetTickMs();
}

// Each face hit scores on its own; a later face's code replaces an earlier one.
void HitPlain(PlayField& field, const PlayAssets& assets, Ball& ball, TileCode& cell, std::int32_t x0,
              std::int32_t y0) {
  if (Inside(ball, kPlainBottom, x0, y0)) {
    BreakPlain(field, assets, cell);
    ball.v = kMotionForwardFast;
  }
  if (Inside(ball, kPlainTop, x0, y0)) {
    BreakPlain(field, assets, cell);
    ball.v = kMotionBackFast;
  }
  if (Inside(ball, kPlainLeft, x0, y0)) {
    BreakPlain(field, assets, cell);
    ball.h = kMotionBack;
  }
  if (Inside(ball, kPlainRight, x0, y0)) {
    BreakPlain(field, assets, cell);
    ball.h = kMotionForward;
  }
}

// Applies the family of `code` (the cell's code when the visit began) to every ball in turn.
void VisitCell(PlayField& field, const PlayAssets& assets, TileCode code, TileCode& cell, std::int32_t x0,
               std::int32_t y0) {
  const TileFamily family = FamilyOf(code);
  for (int i = 0; i < kBallSlots; ++i) {
    Ball& ball = field.balls.slot[i];
    if (ball.active != 1) continue;
    switch (family) {
      case TileFamily::kEmpty:
        return;
      case TileFamily::kTargetTile:
        if (Inside(ball, kTouchBox, x0, y0)) {
          PlayBreak(assets);
          AddPoints(field, kTargetPoints);
          cell = kTileEmpty;
          field.lastBreakMs = GetTickMs();
        }
        break;
      case TileFamily::kBombTile:
        if (Inside(ball, kTouchBox, x0, y0)) {
          PlayBreak(assets);
          cell = kTileEmpty;
          Detonate(field);
          field.lastBreakMs = GetTickMs();
        }
        break;
      case TileFamily::kTurnTile:
        if (Inside(ball, kTouchBox, x0, y0)) {
          if (code == kTileTurnUp) ball.v = kMotionBackFast;
          if (code == kTileTurnDown) ball.v = kMotionForwardFast;
          if (code == kTileTurnLeft) ball.h = kMotionBackFast;
          if (code == kTileTurnRight) ball.h = kMotionForwardFast;
        }
        break;
      case TileFamily::kSplitTile:
        if (Inside(ball, kTouchBox, x0, y0)) {
          PlayBreak(assets);
          cell = kTileEmpty;
          const std::int32_t slot = FindFreeBall(field);
          if (slot != kNoFreeBall) {
            Release(field, slot, ball);
            return;
          }
        }
        break;
      case TileFamily::kSpawnerTile:
        if (Inside(ball, kTouchBox, x0, y0)) {
          if (field.spawnerCount < kSpawnerTouchesPerBall) {
            field.spawnerCount += 1;
          } else {
            const std::int32_t slot = FindFreeBall(field);
            if (slot != kNoFreeBall) {
              PlayBreak(assets);
              Release(field, slot, ball);
              field.spawnerCount = 0;
              return;
            }
          }
        }
        break;
      case TileFamily::kSolidBlock:
      case TileFamily::kHiddenBlock:
      case TileFamily::kHardBlock:
        BounceOffSolid(assets, ball, code, cell, x0, y0);
        break;
      case TileFamily::kPlainBlock:
        HitPlain(field, assets, ball, cell, x0, y0);
        break;
    }
  }
}

}  // namespace

void RunTilePass(PlayField& field, PlayHost& host) {
  const PlayAssets& assets = host.assets;
  for (int row = 0; row < kGridRows; ++row) {
    for (int column = 0; column < kGridColumns; ++column) {
      TileCode& cell = field.grid.cell[GridIndex(column, row)];
      const TileCode code = cell;
      if (code != kTileEmpty) {
        const std::int32_t x0 = kCellPixels * column;
        const std::int32_t y0 = kCellPixels * row;
        const int sheetCell = GameSheetCell(code);
        if (sheetCell >= 0) DrawImage(x0, y0, PictureOf(assets.tileSheet, sheetCell), 1);
        VisitCell(field, assets, code, cell, x0, y0);
      }
      // Read again: the visit may have broken or stepped the cell.
      if (CountsAsCleared(cell)) {
        field.clearCount += 1;
        if (field.clearCount >= kGridCells) RunClearStep(field, host);
      }
    }
  }
  field.clearCount = 0;
}

}  // namespace play
