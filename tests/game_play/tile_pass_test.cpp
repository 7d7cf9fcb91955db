// The tile pass: each family's windows one pixel in and out, multiple hits, releases, the bomb, the clear test.
#include <string>
#include <vector>

#include "tests/game_play/play_fixture.h"

namespace {

using namespace playtest;
using game::g_play;
using game::g_save;

// The tile under test sits at column 5, row 5: its origin is (125, 125).
constexpr int kU = 5, kT = 5;
constexpr std::int32_t kX0 = 125, kY0 = 125;

// A hard block in the bottom-left corner, far from every ball of these tests, keeps the grid from counting
// as cleared, so the clear step never moves the balls under test.
class TilePass : public PlayFieldTest {
 protected:
  // The base set-up empties the grid, so it has to run before the guard block is placed.
  void SetUp() override {
    PlayFieldTest::SetUp();
    Cell(0, 18) = 24;
  }
};

// ---- Windows: one pixel inside and one pixel outside each bound of each window ---------------------

enum class Face { kTouch, kSolidLeft, kSolidRight, kSolidBottom, kSolidTop, kPlainBottom, kPlainTop, kPlainLeft, kPlainRight };

struct Bounds {
  Face face;
  const char* name;
  std::int32_t left, right, top, bottom;  // inclusive, relative to the cell origin
  // Testing a bound on one axis holds the other axis here. The solid left window has midX -15
  // because its top test goes to y -16, which lies in the rows of the top window; that window
  // starts at x -14, so the ball misses it.
  std::int32_t midX, midY;  // a coordinate inside this window and inside no other window of its set
};

// The windows as the game plays them; solid and plain differ by a pixel in several bounds.
const Bounds kWindows[] = {
    {Face::kTouch, "touch", -15, 24, -15, 24, 5, 5},
    {Face::kSolidLeft, "solid_left", -15, -11, -15, 25, -15, 5},
    {Face::kSolidRight, "solid_right", 24, 28, -15, 25, 28, 5},
    {Face::kSolidBottom, "solid_bottom", -14, 24, 24, 28, 5, 28},
    {Face::kSolidTop, "solid_top", -14, 24, -19, -15, 5, -19},
    {Face::kPlainBottom, "plain_bottom", -14, 23, 24, 28, 5, 28},
    {Face::kPlainTop, "plain_top", -14, 23, -19, -15, 5, -19},
    {Face::kPlainLeft, "plain_left", -15, -11, -15, 24, -15, 5},
    {Face::kPlainRight, "plain_right", 24, 28, -15, 26, 28, 5},
};

struct WindowCase {
  Bounds window;
  std::int32_t dx, dy;
  bool inside;
  std::string name;
};

// Gives eight cases per window, 72 in all: each of the four bounds once on its last pixel inside
// and once a pixel beyond it. For the touch window the right bound gives x 24 inside and x 25
// outside, both at y 5.
std::vector<WindowCase> MakeWindowCases() {
  std::vector<WindowCase> cases;
  for (const Bounds& w : kWindows) {
    const std::string n = w.name;
    cases.push_back({w, w.left, w.midY, true, n + "_left_bound_in"});
    cases.push_back({w, w.left - 1, w.midY, false, n + "_left_bound_out"});
    cases.push_back({w, w.right, w.midY, true, n + "_right_bound_in"});
    cases.push_back({w, w.right + 1, w.midY, false, n + "_right_bound_out"});
    cases.push_back({w, w.midX, w.top, true, n + "_top_bound_in"});
    cases.push_back({w, w.midX, w.top - 1, false, n + "_top_bound_out"});
    cases.push_back({w, w.midX, w.bottom, true, n + "_bottom_bound_in"});
    cases.push_back({w, w.midX, w.bottom + 1, false, n + "_bottom_bound_out"});
  }
  return cases;
}

class TileWindow : public TilePass, public ::testing::WithParamInterface<WindowCase> {};

// One code stands for each family: 30 for touch tiles, 13 for solid blocks, 0 for plain ones. The
// ball's codes start at -1, which no hit here assigns, so a change on either axis shows.
TEST_P(TileWindow, OnePixelInAndOut) {
  const WindowCase& c = GetParam();
  const Face face = c.window.face;
  const bool solid = face == Face::kSolidLeft || face == Face::kSolidRight || face == Face::kSolidBottom ||
                     face == Face::kSolidTop;
  const TileCode code = face == Face::kTouch ? 30 : solid ? 13 : 0;
  Cell(kU, kT) = code;
  PlaceBall(0, kX0 + c.dx, kY0 + c.dy, -1, -1);
  // A solid face takes one random number to choose the new code. Queuing 1 fixes the result, 3 for
  // the left and top faces and 1 for the right and bottom ones, and the count left afterwards
  // tells a miss (1) from a hit (0).
  if (solid) HeadlessQueueRandom(1);

  RunTilePass();

  const game::Ball& b = g_play.balls.slot[0];
  if (!c.inside) {
    EXPECT_EQ(Cell(kU, kT), code);
    EXPECT_EQ(b.h, -1);
    EXPECT_EQ(b.v, -1);
    EXPECT_EQ(g_play.score, 0);
    EXPECT_EQ(SoundCount(kBounce) + SoundCount(kBreak), 0);
    if (solid) {
      EXPECT_EQ(HeadlessQueuedRandomCount(), 1) << "no face was hit, nothing drawn";
    }
    return;
  }
  std::int32_t h = -1, v = -1;
  switch (face) {
    case Face::kTouch: break;
    case Face::kSolidLeft: h = 3; break;    // 2 + draw
    case Face::kSolidRight: h = 1; break;   // draw
    case Face::kSolidBottom: v = 1; break;  // draw
    case Face::kSolidTop: v = 3; break;     // 2 + draw
    case Face::kPlainBottom: v = 1; break;
    case Face::kPlainTop: v = 3; break;
    case Face::kPlainLeft: h = 2; break;
    case Face::kPlainRight: h = 0; break;
  }
  EXPECT_EQ(b.h, h);
  EXPECT_EQ(b.v, v);
  if (solid) {
    EXPECT_EQ(Cell(kU, kT), 13);
    EXPECT_EQ(SoundCount(kBounce), 1);
    EXPECT_EQ(SoundCount(kBreak), 0);
    EXPECT_EQ(g_play.score, 0);
    EXPECT_EQ(HeadlessQueuedRandomCount(), 0);
  } else {
    EXPECT_EQ(Cell(kU, kT), kTileEmpty);
    EXPECT_EQ(SoundCount(kBreak), 1);
    EXPECT_EQ(SoundCount(kBounce), 0);
    EXPECT_EQ(g_play.score, face == Face::kTouch ? 34 : 53);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, TileWindow, ::testing::ValuesIn(MakeWindowCases()), CaseName());

// The ball at offset (5, 26) lies in the plain bottom window, rows 24 to 28, but outside the touch
// box, which ends at 24. A code handled as a touch tile would therefore stay in place and fail the
// test.
TEST_F(TilePass, EveryCodeOutsideTheNamedFamiliesBreaksAsAPlainBlock) {
  for (TileCode code : {0, 6, 9, 12, 28, 29, 38, 99, 100, -3}) {
    g_play.score = 0;
    Cell(kU, kT) = code;
    PlaceBall(0, kX0 + 5, kY0 + 26, -1, -1);
    RunTilePass();
    EXPECT_EQ(Cell(kU, kT), kTileEmpty) << code;
    EXPECT_EQ(g_play.score, 53) << code;
  }
}


// ---- Several hits ----------------------------------------------------------------------------------

TEST_F(TilePass, ABallInTwoFacesOfOnePlainBlockScoresTwice) {
  Cell(kU, kT) = 3;
  // Offset (-12, 24) is a corner shared by the left and bottom windows. Both are tested in the
  // same visit although one hit is enough to break the block, so the points are 53 + 53 = 106 and
  // each axis gets its own new code.
  PlaceBall(0, kX0 - 12, kY0 + 24, 0, 2);
  HeadlessSetClock(777);
  RunTilePass();
  EXPECT_EQ(g_play.score, 106);
  EXPECT_EQ(SoundCount(kBreak), 2);
  EXPECT_EQ(g_play.balls.slot[0].v, 1);
  EXPECT_EQ(g_play.balls.slot[0].h, 2);
  EXPECT_EQ(Cell(kU, kT), kTileEmpty);
  EXPECT_EQ(g_play.lastBreakMs, 777);
}

TEST_F(TilePass, TwoBallsInOneTargetScoreTwiceAndPassThrough) {
  Cell(kU, kT) = 33;
  PlaceBall(0, kX0, kY0, 1, 3);
  // Both balls, at offsets (0, 0) and (20, -10), are in the touch box. The second still scores
  // after the first has removed the target: 34 + 34 = 68.
  PlaceBall(7, kX0 + 20, kY0 - 10, 2, 0);
  RunTilePass();
  EXPECT_EQ(g_play.score, 68);
  EXPECT_EQ(SoundCount(kBreak), 2);
  EXPECT_EQ(g_play.balls.slot[0].h, 1);
  EXPECT_EQ(g_play.balls.slot[0].v, 3);
  EXPECT_EQ(g_play.balls.slot[7].h, 2);
  EXPECT_EQ(g_play.balls.slot[7].v, 0);
}

TEST_F(TilePass, OneBallBreaksTwoAdjacentBlocksInOnePass) {
  Cell(kU, kT) = 1;
  Cell(kU + 1, kT) = 2;
  // The ball is at offset (15, 24) from the first block and (-10, 24) from the second, inside the
  // bottom window of both and outside their side windows, so each block gives 53 once.
  PlaceBall(0, kX0 + 15, kY0 + 24, 2, 2);
  RunTilePass();
  EXPECT_EQ(Cell(kU, kT), kTileEmpty);
  EXPECT_EQ(Cell(kU + 1, kT), kTileEmpty);
  EXPECT_EQ(g_play.score, 106);
}

// A cell is visited after its left neighbour, and a hit writes straight to the ball. Block 4 sets
// v to 1 and breaks, then the turn tile overwrites v with 3.
TEST_F(TilePass, ALaterCellsCodeReplacesAnEarlierOne) {
  Cell(kU, kT) = 4;                    // bottom face sends the ball down
  Cell(kU + 1, kT) = kTileTurnUp;      // visited later: up wins
  PlaceBall(0, kX0 + 15, kY0 + 24, 2, 2);
  RunTilePass();
  EXPECT_EQ(g_play.balls.slot[0].v, 3);
  EXPECT_EQ(Cell(kU, kT), kTileEmpty);
}

TEST_F(TilePass, AHardBlockHitOnTwoFacesStepsOnce) {
  Cell(kU, kT) = 24;
  PlaceBall(0, kX0 - 14, kY0 - 15, 0, 1);  // left face and top face
  // The faces draw in the order left, then top: the 0 gives h = 2 + 0 and the 1 gives v = 2 + 1.
  HeadlessQueueRandom(0);
  HeadlessQueueRandom(1);
  RunTilePass();
  EXPECT_EQ(Cell(kU, kT), 25);
  EXPECT_EQ(SoundCount(kBounce), 2);
  EXPECT_EQ(g_play.balls.slot[0].h, 2);
  EXPECT_EQ(g_play.balls.slot[0].v, 3);
  EXPECT_EQ(g_play.score, 0);
}

// Codes 24 to 27 go up by one per pass and score nothing; 28 is a plain block, so the fifth hit
// breaks it for 53. A hit changes the ball's codes, so the ball is placed afresh each time.
TEST_F(TilePass, AHardBlockNeedsFourTouchesToBecomePlainAndAFifthToBreak) {
  Cell(kU, kT) = 24;
  const TileCode expected[] = {25, 26, 27, 28, kTileEmpty};
  for (TileCode code : expected) {
    PlaceBall(0, kX0 + 5, kY0 + 26, -1, -1);
    RunTilePass();
    EXPECT_EQ(Cell(kU, kT), code);
  }
  EXPECT_EQ(g_play.score, 53);
}

// The balls meet the bottom, the left and the top face, one each, for three bounces. The new code
// comes from the code the visit began with, 26 + 1, not from one more step per ball.
TEST_F(TilePass, SeveralBallsOnOneHardBlockStillStepItOnce) {
  Cell(kU, kT) = 26;
  PlaceBall(0, kX0 + 5, kY0 + 26, -1, -1);
  PlaceBall(1, kX0 - 13, kY0 + 5, -1, -1);
  PlaceBall(2, kX0 + 5, kY0 - 17, -1, -1);
  RunTilePass();
  EXPECT_EQ(Cell(kU, kT), 27);
  EXPECT_EQ(SoundCount(kBounce), 3);
}

TEST_F(TilePass, AHiddenBlockBouncesOnceAndBecomesSolid) {
  Cell(kU, kT) = kTileHidden;
  PlaceBall(0, kX0 + 26, kY0 + 5, 3, 0);  // right face
  HeadlessQueueRandom(1);
  RunTilePass();
  EXPECT_EQ(Cell(kU, kT), 13);
  EXPECT_EQ(g_play.balls.slot[0].h, 1);
  EXPECT_EQ(SoundCount(kBounce), 1);
  EXPECT_EQ(g_play.score, 0);
  EXPECT_EQ(g_play.lastBreakMs, 0) << "a bounce is no break";
}

TEST_F(TilePass, ASolidBlockStaysAndScoresNothing) {
  Cell(kU, kT) = 19;
  PlaceBall(0, kX0 + 5, kY0 - 16, 0, 1);  // top face
  HeadlessQueueRandom(0);
  HeadlessSetClock(900);
  RunTilePass();
  EXPECT_EQ(Cell(kU, kT), 19);
  EXPECT_EQ(g_play.balls.slot[0].v, 2);
  EXPECT_EQ(g_play.lastBreakMs, 0);
}

// ---- Turn tiles -------------------------------------------------------------------------------------

TEST_F(TilePass, TurnTilesForceOneCodeWhateverItWasAndStay) {
  struct Turn {
    TileCode code;
    bool horizontal;
    std::int32_t value;
  };
  const Turn turns[] = {{20, false, 3}, {21, false, 1}, {22, true, 3}, {23, true, 1}};
  for (const Turn& turn : turns) {
    for (std::int32_t before = -1; before <= 3; ++before) {
      Cell(kU, kT) = turn.code;
      // The ball stands on the right and top bounds of the touch box, offset (24, -15). The start
      // codes cover the stopped code -1 and the four moving ones, among them the one the tile
      // itself sets.
      PlaceBall(0, kX0 + 24, kY0 - 15, before, before);
      RunTilePass();
      const game::Ball& b = g_play.balls.slot[0];
      EXPECT_EQ(turn.horizontal ? b.h : b.v, turn.value) << turn.code << " from " << before;
      EXPECT_EQ(turn.horizontal ? b.v : b.h, before) << turn.code << " leaves the other axis";
      EXPECT_EQ(Cell(kU, kT), turn.code);
    }
  }
  EXPECT_EQ(SoundCount(kBounce) + SoundCount(kBreak), 0);
}

// ---- Split tile -------------------------------------------------------------------------------------

TEST_F(TilePass, ASplitTileReleasesOneBallThatLaterCellsTestButItsOwnVisitDoesNot) {
  Cell(kU, kT) = kTileSplit;
  Cell(kU + 1, kT) = 31;  // a later cell whose box holds both balls
  PlaceBall(0, kX0 + 15, kY0 + 5, 0, 0);
  PlaceBall(1, kX0 + 16, kY0 + 6, 0, 0);  // also in the split's box, but the visit ends at slot 0
  // The release draws h first, then v, and fills the first free slot, here 2, at the place of the
  // touching ball.
  HeadlessQueueRandom(3);
  HeadlessQueueRandom(1);
  RunTilePass();
  EXPECT_EQ(Cell(kU, kT), kTileEmpty);
  ASSERT_EQ(ActiveBalls(), 3);
  const game::Ball& released = g_play.balls.slot[2];
  EXPECT_EQ(released.x, kX0 + 15);
  EXPECT_EQ(released.y, kY0 + 5);
  EXPECT_EQ(released.h, 3);
  EXPECT_EQ(released.v, 1);
  EXPECT_EQ(SoundCount(kBreak), 1 + 3) << "the split once, then the target for all three balls";
  EXPECT_EQ(g_play.score, 3 * 34);
  EXPECT_EQ(HeadlessQueuedRandomCount(), 0);
}

TEST_F(TilePass, ASplitTileWithNoFreeSlotIsRemovedAndEveryBallInItsBoxSoundsAgain) {
  // A release would end the visit, but with a full pool there is none. The visit goes on to slot
  // 20, which sounds a second time although slot 10 has already removed the tile.
  FillPool();
  PlaceBall(10, kX0, kY0, 0, 0);
  PlaceBall(20, kX0 + 1, kY0 + 1, 0, 0);
  Cell(kU, kT) = kTileSplit;
  RunTilePass();
  EXPECT_EQ(Cell(kU, kT), kTileEmpty);
  EXPECT_EQ(SoundCount(kBreak), 2);
  EXPECT_EQ(ActiveBalls(), game::kBallSlots);
  EXPECT_EQ(HeadlessQueuedRandomCount(), 0);
}

// ---- Spawner tile -----------------------------------------------------------------------------------

TEST_F(TilePass, SixSpawnerTouchesReleaseOneBallAndTheCountOutlivesTheStage) {
  Cell(kU, kT) = kTileSpawner;
  PlaceBall(0, kX0 + 3, kY0 + 3, -1, -1);
  for (int touch = 1; touch <= 3; ++touch) RunTilePass();
  EXPECT_EQ(g_play.spawnerCount, 3);

  // A new stage: the pool and grid start again, the count goes on.
  ResetBallPool();
  FillGrid(kTileEmpty);
  Cell(2, 2) = kTileSpawner;
  // FillGrid has wiped the guard block that SetUp placed, so it is put back for the new stage.
  Cell(0, 18) = 24;
  PlaceBall(0, 52, 48, -1, -1);
  for (int touch = 4; touch <= 5; ++touch) {
    RunTilePass();
    EXPECT_EQ(ActiveBalls(), 1) << "touch " << touch;
  }
  EXPECT_EQ(SoundCount(kBreak), 0);
  HeadlessQueueRandom(2);
  HeadlessQueueRandom(0);
  RunTilePass();  // the sixth
  ASSERT_EQ(ActiveBalls(), 2);
  EXPECT_EQ(g_play.balls.slot[1].x, 52);
  EXPECT_EQ(g_play.balls.slot[1].y, 48);
  EXPECT_EQ(g_play.balls.slot[1].h, 2);
  EXPECT_EQ(g_play.balls.slot[1].v, 0);
  EXPECT_EQ(g_play.spawnerCount, 0);
  EXPECT_EQ(SoundCount(kBreak), 1);
  EXPECT_EQ(Cell(2, 2), kTileSpawner);
  EXPECT_EQ(g_play.balls.slot[0].h, -1) << "the touching ball is not changed";
}

TEST_F(TilePass, TwoBallsOnASpawnerCountTwoTouchesAndTheReleaseEndsTheVisit) {
  Cell(kU, kT) = kTileSpawner;
  g_play.spawnerCount = 4;
  PlaceBall(0, kX0, kY0, -1, -1);
  PlaceBall(1, kX0 + 1, kY0, -1, -1);
  PlaceBall(2, kX0 + 2, kY0, -1, -1);
  HeadlessQueueRandom(0);
  HeadlessQueueRandom(0);
  RunTilePass();
  // Slot 0 makes it 5, slot 1 releases into slot 3 and ends the visit: slot 2 is not counted.
  EXPECT_EQ(ActiveBalls(), 4);
  EXPECT_EQ(g_play.balls.slot[3].x, kX0 + 1);
  EXPECT_EQ(g_play.spawnerCount, 0);
}

TEST_F(TilePass, ASpawnerAtFiveWithNoFreeSlotDoesNothing) {
  FillPool();
  PlaceBall(0, kX0, kY0, -1, -1);
  Cell(kU, kT) = kTileSpawner;
  // At 5 the next touch would release a ball. No slot is free, so that touch is not counted and
  // the count waits at 5, ready to release at a touch once a slot is free.
  g_play.spawnerCount = 5;
  RunTilePass();
  EXPECT_EQ(g_play.spawnerCount, 5);
  EXPECT_EQ(SoundCount(kBreak) + SoundCount(kBounce), 0);
  EXPECT_EQ(HeadlessQueuedRandomCount(), 0);
  EXPECT_EQ(Cell(kU, kT), kTileSpawner);
}

// ---- Bomb -------------------------------------------------------------------------------------------

TEST_F(TilePass, ABombClearsEveryBreakableCellAndScoresNothing) {
  // A plain block counted before the bomb goes off keeps this pass from clearing the stage; the rest of
  // the grid lies far from the ball.
  Cell(0, 0) = 5;
  Cell(1, 0) = kTileBomb;
  // Row 10 holds codes a bomb leaves alone, among them turn tiles, solid blocks and a second bomb,
  // which is not set off. Row 14 holds codes it removes, including hidden and hard blocks.
  const TileCode kept[] = {kTileEmpty, 7, 8, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, kTileBomb};
  const TileCode removed[] = {kTileHidden, -7, 0, 3, 6, 9, 12, 24, 25, 26, 27, 28, 29, 30, 36, 38, 99, 150};
  int column = 0;
  for (TileCode code : kept) Cell(column++, 10) = code;
  column = 0;
  for (TileCode code : removed) Cell(column++, 14) = code;
  // The ball is at offset (5, 5) from the bomb at (25, 0) and at (30, 5) from the plain block at
  // (0, 0), past that block's right window, which ends at 28. So the bomb removes the block, not
  // the ball.
  PlaceBall(0, 30, 5, 1, 1);
  // The blast scores nothing but counts as a break, so the time of the last break moves to 4321.
  // One sound covers all the cells removed.
  HeadlessSetClock(4321);
  RunTilePass();
  EXPECT_EQ(Cell(0, 0), kTileEmpty);
  EXPECT_EQ(Cell(1, 0), kTileEmpty);
  column = 0;
  for (TileCode code : kept) EXPECT_EQ(Cell(column++, 10), code) << code << " stays";
  column = 0;
  for (TileCode code : removed) EXPECT_EQ(Cell(column++, 14), kTileEmpty) << code << " goes";
  EXPECT_EQ(g_play.score, 0);
  EXPECT_EQ(g_play.lastBreakMs, 4321);
  EXPECT_EQ(SoundCount(kBreak), 1);
  EXPECT_EQ(g_play.balls.slot[0].h, 1);
  EXPECT_EQ(g_play.balls.slot[0].v, 1);
}

// ---- Drawing ----------------------------------------------------------------------------------------

TEST_F(TilePass, AHiddenBlockIsDrawnOnlyOnceItHasBeenTouched) {
  ASSERT_NO_FATAL_FAILURE(UseTileSheet());
  auto cellIsBlank = [] {
    const std::uint32_t* picture = HeadlessDrawingPicture();
    for (int y = kY0; y < kY0 + 25; ++y) {
      for (int x = kX0; x < kX0 + 25; ++x) {
        if ((picture[y * kScreenWidth + x] & 0xFFFFFFu) != 0) return false;
      }
    }
    return true;
  };
  Cell(kU, kT) = kTileHidden;
  ClearScreen();
  RunTilePass();
  EXPECT_TRUE(cellIsBlank()) << "untouched hidden block";

  PlaceBall(0, kX0 + 5, kY0 + 26, -1, -1);
  ClearScreen();
  RunTilePass();
  EXPECT_TRUE(cellIsBlank()) << "the visit that turned it began as a hidden block";
  EXPECT_EQ(Cell(kU, kT), 13);

  g_play.balls.slot[0].y = 300;
  ClearScreen();
  RunTilePass();
  EXPECT_FALSE(cellIsBlank()) << "drawn as the solid block 13 from the next pass";
}

// ---- Clear test -------------------------------------------------------------------------------------

using ClearTest = PlayFieldTest;

// The last cell holds the code in question, the rest of the grid is empty, and no ball is in play
// yet. A single cell that does not count is enough to hold the clear step back.
TEST_F(ClearTest, TheClearStepRunsOnlyWhenEveryCellCountsAndOncePerPass) {
  const TileCode blockers[] = {0, 24, 27, 28, 30, 36, 38};
  for (TileCode code : blockers) {
    Cell(18, 18) = code;
    RunTilePass();
    EXPECT_EQ(g_play.clearSoundPlayed, 0) << code << " keeps the stage going";
    EXPECT_EQ(g_play.clearCount, 0) << "reset after each pass";
  }
  // Everything left needs no breaking: the clear step runs once in this pass, one fall of 10 pixels.
  Cell(18, 18) = kTileEmpty;
  const TileCode cleared[] = {kTileHidden, -5, 7, 8, 13, 19, 20, 23, kTileBomb};
  int column = 0;
  for (TileCode code : cleared) Cell(column++, 0) = code;
  PlaceBall(0, 300, 300, 2, 3);
  // With the last break at 0, the fall is still running at 100 ms, so the two passes below add 10
  // pixels each and the stage does not end.
  HeadlessSetClock(100);
  RunTilePass();
  EXPECT_EQ(SoundCount(kClear), 1);
  EXPECT_EQ(g_play.balls.slot[0].y, 310);
  EXPECT_EQ(g_play.balls.slot[0].h, -1);
  EXPECT_EQ(g_play.clearCount, 0);
  RunTilePass();
  EXPECT_EQ(g_play.balls.slot[0].y, 320);
  EXPECT_EQ(SoundCount(kClear), 1) << "once per clear";
}

TEST_F(ClearTest, ThePassThatBreaksTheLastBlockRunsTheClearStep) {
  Cell(18, 18) = 9;  // the last cell of the pass, counted after its visit
  // The cell starts at (450, 450), so the ball is on its bottom face at y 476. The cell is counted
  // after the break, which completes the count in this pass.
  PlaceBall(0, 450 + 5, 450 + 26, -1, -1);
  RunTilePass();
  EXPECT_EQ(Cell(18, 18), kTileEmpty);
  EXPECT_EQ(SoundCount(kClear), 1);
  EXPECT_EQ(g_play.balls.slot[0].y, 476 + 10) << "the fall began in the same pass";
}

// Row 3 is visited before row 10, so block 5 still stands when it is counted. The bomb removes it
// later in that pass, and the second pass finds nothing left to break.
TEST_F(ClearTest, ABombBehindTheFinalBlockLetsTheStageClearOnlyFromTheNextPass) {
  Cell(3, 3) = 5;             // counted before the bomb goes off
  Cell(10, 10) = kTileBomb;
  PlaceBall(0, 250, 250, -1, -1);
  RunTilePass();
  EXPECT_EQ(Cell(3, 3), kTileEmpty);
  EXPECT_EQ(g_play.clearSoundPlayed, 0);
  RunTilePass();
  EXPECT_EQ(g_play.clearSoundPlayed, 1);
}

TEST_F(TilePass, TheScoreSaturatesInsteadOfOverflowing) {
  // This leaves 60 points of room: the first face adds 53 and leaves 7, so the second has to stop
  // at the limit instead of wrapping, and the 34 for the target must leave it there.
  g_play.score = 2147483647 - 60;
  Cell(kU, kT) = 2;
  Cell(kU + 3, kT) = 32;
  PlaceBall(0, kX0 - 12, kY0 + 24, -1, -1);  // two faces: 106 points
  PlaceBall(1, kX0 + 75, kY0, -1, -1);
  RunTilePass();
  EXPECT_EQ(g_play.score, 2147483647);
}

}  // namespace
