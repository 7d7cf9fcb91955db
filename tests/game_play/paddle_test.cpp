// The paddle: movement in both control modes, firing, the catch window and steering, the Space key.
#include <vector>

#include "tests/game_play/play_fixture.h"

namespace {

using namespace playtest;
using game::g_play;
using game::g_save;
using game::g_shell;

// ---- Keyboard movement: the limit flags come from the position before either move ------------------

struct KeyboardCase {
  const char* name;
  // May lie outside 0 to 6; the last cases rely on it being clamped.
  std::int32_t paddleIndex;
  std::int32_t startX;
  bool right, left, shift;
  int frames;
  std::int32_t endX;
};

class KeyboardPaddle : public PlayFieldTest, public ::testing::WithParamInterface<KeyboardCase> {};

// The input is read once and the keys then count as held for all frames. The speed argument of 1
// only concerns balls, and none is in play.
TEST_P(KeyboardPaddle, Moves) {
  const KeyboardCase& c = GetParam();
  g_save.controlMode = 1;
  g_play.paddleX = c.startX;
  HeadlessSetKey(Key::kRight, c.right);
  HeadlessSetKey(Key::kLeft, c.left);
  HeadlessSetKey(Key::kLeftShift, c.shift);
  ReadInput();
  for (int i = 0; i < c.frames; ++i) UpdatePaddleAndBalls(c.paddleIndex, 1);
  EXPECT_EQ(g_play.paddleX, c.endX);
}

// A step is 6, or 2 with Shift, and is not cut off at the limit. With index 0 the right limit is
// 323: from 320 the paddle goes to 326 and stays there, while from 323 it does not start. At 323
// with both arrows the right move is barred and the left one is not, giving 317; in mid-field the
// two moves cancel.
const KeyboardCase kKeyboardCases[] = {
    {"right_overshoots_limit_then_stops", 0, 320, true, false, false, 1, 326},
    {"right_stays_past_limit", 0, 320, true, false, false, 4, 326},
    {"right_from_limit_does_not_move", 0, 323, true, false, false, 1, 323},
    {"right_one_short_of_limit", 0, 322, true, false, false, 2, 328},
    {"right_with_shift", 0, 100, true, false, true, 1, 102},
    {"left_overshoots_limit_then_stops", 0, 26, false, true, false, 3, 20},
    {"left_with_shift", 0, 26, false, true, true, 1, 24},
    {"left_from_limit_does_not_move", 0, 25, false, true, false, 1, 25},
    {"both_arrows_cancel", 0, 100, true, true, false, 3, 100},
    {"both_arrows_at_right_limit_go_left", 0, 323, true, true, false, 1, 317},
    {"both_arrows_at_left_limit_go_right", 0, 25, true, true, false, 1, 31},
    {"index6_right_limit", 6, 390, true, false, false, 3, 396},
    {"index3_right_limit", 3, 360, true, false, false, 3, 366},
    {"no_key_no_move", 2, 140, false, false, false, 5, 140},
    // A paddle index outside 0..6 plays as the nearest one: 7 and above as 6, below 0 as 0.
    {"index_above_6_uses_limit_of_6", 99, 390, true, false, false, 3, 396},
    {"index_below_0_uses_limit_of_0", -5, 320, true, false, false, 3, 326},
};

INSTANTIATE_TEST_SUITE_P(Table, KeyboardPaddle, ::testing::ValuesIn(kKeyboardCases), CaseName());

// ---- Mouse movement: the paddle follows the pointer within [25, R] ---------------------------------

struct MouseCase {
  const char* name;
  std::int32_t paddleIndex;
  int mouseX;
  std::int32_t endX;
};

class MousePaddle : public PlayFieldTest, public ::testing::WithParamInterface<MouseCase> {};

// The pointer is placed before ReadInput, which takes it into the input record that the update
// works from.
TEST_P(MousePaddle, FollowsPointer) {
  const MouseCase& c = GetParam();
  g_save.controlMode = 0;
  HeadlessSetMouse(c.mouseX, 300, 0);
  ReadInput();
  UpdatePaddleAndBalls(c.paddleIndex, 1);
  EXPECT_EQ(g_play.paddleX, c.endX);
}

// Unlike the keyboard steps, the pointer position is clamped exactly, so 324 gives 323 and not an
// overshoot. The right limit grows as the paddle gets narrower: 323 for index 0 and 394 for index
// 6, which with the catch widths of 100 and 29 both end at 423.
const MouseCase kMouseCases[] = {
    {"left_of_field", 0, 10, 25},   {"at_left_limit", 0, 25, 25},   {"inside_left", 0, 26, 26},
    {"middle", 0, 200, 200},        {"index0_inside_right", 0, 322, 322},
    {"index0_at_right", 0, 323, 323}, {"index0_past_right", 0, 324, 323},
    {"index6_far_right", 6, 500, 394}, {"index6_inside_right", 6, 393, 393},
    {"index1_far_right", 1, 639, 337}, {"index2_far_right", 2, 639, 350},
    {"index4_far_right", 4, 639, 373}, {"index5_far_right", 5, 639, 383},
    {"index_above_6_as_6", 7, 639, 394}, {"index_below_0_as_0", -1, 639, 323},
};

INSTANTIATE_TEST_SUITE_P(Table, MousePaddle, ::testing::ValuesIn(kMouseCases), CaseName());

using Paddle = PlayFieldTest;

// Both inputs ask for a move, so either mode acting by mistake would show: the pointer would give
// 300 and the key 106.
TEST_F(Paddle, UnknownControlModeLeavesThePaddleWhereItIs) {
  g_save.controlMode = 2;
  HeadlessSetMouse(300, 300, 0);
  HeadlessSetKey(Key::kRight, true);
  ReadInput();
  UpdatePaddleAndBalls(0, 1);
  EXPECT_EQ(g_play.paddleX, 100);
}

// ---- Firing -----------------------------------------------------------------------------------------

TEST_F(Paddle, FiredBallLeavesThePaddleUpwardInItsFirstFrame) {
  g_play.paddleX = 140;
  g_save.shotsLeft = 3;
  Press(Key::kZ);
  // One call moves the paddle, fires, moves the new ball and then tests the catch, and the values
  // below depend on that order.
  UpdatePaddleAndBalls(0, 1);
  ASSERT_EQ(ActiveBalls(), 1);
  const game::Ball& b = g_play.balls.slot[0];
  // Filled at (150, 427) with codes 2/1, moved to (149, 429), caught: heading up fast, still left.
  EXPECT_EQ(b.x, 149);
  EXPECT_EQ(b.y, 429);
  EXPECT_EQ(b.h, 2);
  // The ball starts with code 1 and moves down; only the catch at y 429, inside 428 to 447, turns
  // it to 3. The single bounce sound comes from that catch.
  EXPECT_EQ(b.v, 3);
  EXPECT_EQ(g_save.shotsLeft, 2);
  EXPECT_EQ(SoundCount(kBounce), 1);
}

// The Z ball is fired first and takes slot 0, the X ball slot 1. At speed 4 the X ball goes from
// 100 + 10 to 114, since code 0 moves by the speed itself.
TEST_F(Paddle, ZAndXFireLeftAndRightAndEachCostsAShot) {
  g_save.shotsLeft = 2;
  Press(Key::kZ);
  Press(Key::kX);
  UpdatePaddleAndBalls(0, 4);
  ASSERT_EQ(ActiveBalls(), 2);
  EXPECT_EQ(g_play.balls.slot[0].h, 2) << "Z: left";
  EXPECT_EQ(g_play.balls.slot[1].h, 0) << "X: right";
  EXPECT_EQ(g_play.balls.slot[1].x, 114);
  EXPECT_EQ(g_play.balls.slot[1].y, 432) << "427 + s + 1 with s 4";
  EXPECT_EQ(g_save.shotsLeft, 0);
}

// The shots are checked for each key in turn, so Z uses up the last one before X is looked at.
TEST_F(Paddle, WithOneShotOnlyTheZBallIsFired) {
  g_save.shotsLeft = 1;
  Press(Key::kZ);
  Press(Key::kX);
  UpdatePaddleAndBalls(0, 1);
  ASSERT_EQ(ActiveBalls(), 1);
  EXPECT_EQ(g_play.balls.slot[0].h, 2);
  EXPECT_EQ(g_save.shotsLeft, 0);
}

TEST_F(Paddle, AHeldKeyFiresOnce) {
  g_save.shotsLeft = 5;
  for (int frame = 1; frame <= 4; ++frame) {
    // The counter is written directly, standing for a key held over four frames; only the frame
    // where it is 1 may fire.
    g_shell.input.keys.count[Key::kZ] = frame;
    UpdatePaddleAndBalls(0, 1);
  }
  EXPECT_EQ(ActiveBalls(), 1);
  EXPECT_EQ(g_save.shotsLeft, 4);
}

TEST_F(Paddle, NoShotOrNoFreeSlotFiresNothingAndCostsNothing) {
  g_save.shotsLeft = 0;
  Press(Key::kZ);
  Press(Key::kX);
  UpdatePaddleAndBalls(0, 1);
  EXPECT_EQ(ActiveBalls(), 0);
  EXPECT_EQ(g_save.shotsLeft, 0);

  // ReadInput is not called in between, so Z and X still count as pressed from above. Shots are
  // available now, and only the full pool holds them back; a shot may be charged only once a slot
  // has been found.
  FillPool();
  g_save.shotsLeft = 3;
  UpdatePaddleAndBalls(0, 1);
  EXPECT_EQ(ActiveBalls(), game::kBallSlots);
  EXPECT_EQ(g_save.shotsLeft, 3);
}

// With one shot left, two balls show that the second key is not refused for lack of shots, besides
// the count staying as it was.
TEST_F(Paddle, TheEditorStageCostsNoShots) {
  g_shell.scene = game::kSceneEditorStage;
  g_save.shotsLeft = 1;
  Press(Key::kZ);
  Press(Key::kX);
  UpdatePaddleAndBalls(0, 1);
  EXPECT_EQ(ActiveBalls(), 2);
  EXPECT_EQ(g_save.shotsLeft, 1);
}

TEST_F(Paddle, FiresFromThePositionReachedInThisFrame) {
  g_save.controlMode = 0;
  HeadlessSetMouse(250, 300, 0);
  ReadInput();
  Press(Key::kX);
  UpdatePaddleAndBalls(0, 1);
  ASSERT_EQ(ActiveBalls(), 1);
  // Paddle at 250, start offset 10, one step of 1. Firing before the paddle moved would start from
  // 100 and give 111.
  EXPECT_EQ(g_play.balls.slot[0].x, 250 + 10 + 1);
}

// ---- The catch window: paddle x - 15 .. paddle x + W, y 428 .. 447, all inclusive ---------------------

struct CatchCase {
  const char* name;
  std::int32_t paddleIndex;
  // Measured from 100, where the paddle stands at the start of a test; the paddle has to stay
  // there for the case to hold.
  std::int32_t dx;  // ball x - paddle x
  std::int32_t y;
  bool caught;
};

class CatchWindow : public PlayFieldTest, public ::testing::WithParamInterface<CatchCase> {};

TEST_P(CatchWindow, Bounds) {
  const CatchCase& c = GetParam();
  // Codes -1 hold the ball still, so the catch test sees exactly the placed position.
  PlaceBall(0, 100 + c.dx, c.y, -1, -1);
  UpdatePaddleAndBalls(c.paddleIndex, 1);
  // A catch sets the vertical code to 3, whereas a miss leaves the placed -1, so the code alone
  // tells the two apart.
  EXPECT_EQ(g_play.balls.slot[0].v, c.caught ? 3 : -1);
  EXPECT_EQ(SoundCount(kBounce), c.caught ? 1 : 0);
}

// The cases sit on both sides of each edge. For index 6 the width is 29, so with the paddle at 100
// a ball is caught from x 85 to 129. Index 50 with dx 30 must miss: the width of index 0, 100,
// would catch it.
const CatchCase kCatchCases[] = {
    {"left_edge_in", 0, -15, 428, true},     {"left_edge_out", 0, -16, 428, false},
    {"top_edge_out", 0, 0, 427, false},      {"bottom_edge_in", 0, 0, 447, true},
    {"bottom_edge_out", 0, 0, 448, false},   {"index0_right_in", 0, 100, 440, true},
    {"index0_right_out", 0, 101, 440, false}, {"index6_right_in", 6, 29, 440, true},
    {"index6_right_out", 6, 30, 440, false}, {"index3_right_in", 3, 60, 440, true},
    {"index3_right_out", 3, 61, 440, false}, {"index1_right_in", 1, 87, 447, true},
    {"index1_right_out", 1, 88, 447, false}, {"index2_right_in", 2, 73, 428, true},
    {"index4_right_out", 4, 50, 428, false}, {"index5_right_in", 5, 39, 430, true},
    {"index5_right_out", 5, 40, 430, false}, {"index_above_6_as_6", 50, 30, 440, false},
};

INSTANTIATE_TEST_SUITE_P(Table, CatchWindow, ::testing::ValuesIn(kCatchCases), CaseName());

// ---- Steering: Right then Left decide the horizontal code, left Shift picks the slow one -----------

struct SteerCase {
  const char* name;
  bool right, left, shift;
  std::int32_t h;
};

class Steering : public PlayFieldTest, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(Steering, SetsCodes) {
  const SteerCase& c = GetParam();
  g_save.controlMode = 0;  // the mouse holds the paddle at 100 whatever the arrows do
  HeadlessSetMouse(100, 0, 0);
  HeadlessSetKey(Key::kRight, c.right);
  HeadlessSetKey(Key::kLeft, c.left);
  HeadlessSetKey(Key::kLeftShift, c.shift);
  ReadInput();
  // Starting at -1 makes an untouched code distinguishable from the four that steering can set.
  // The ball moves from y 440 to 441 and is still inside the window.
  PlaceBall(0, 140, 440, -1, 0);
  UpdatePaddleAndBalls(0, 1);
  EXPECT_EQ(g_play.balls.slot[0].h, c.h);
  EXPECT_EQ(g_play.balls.slot[0].v, 3);
}

// Right sets 1 and Left 3, each one less with Shift. With both held, Left is applied last and
// overwrites the result of Right, unlike the paddle moves, which add up.
const SteerCase kSteerCases[] = {
    {"no_arrow_keeps_code", false, false, false, -1}, {"shift_alone_keeps_code", false, false, true, -1},
    {"right", true, false, false, 1},                 {"right_shift", true, false, true, 0},
    {"left", false, true, false, 3},                  {"left_shift", false, true, true, 2},
    {"both_left_decides", true, true, false, 3},      {"both_shift_left_decides", true, true, true, 2},
};

INSTANTIATE_TEST_SUITE_P(Table, Steering, ::testing::ValuesIn(kSteerCases), CaseName());

TEST_F(Paddle, CatchRepeatsInEveryFrameInsideTheWindowAndWorksFromAnyDirection) {
  PlaceBall(0, 120, 440, -1, -1);
  UpdatePaddleAndBalls(0, 1);
  EXPECT_EQ(g_play.balls.slot[0].v, 3);
  // The first catch left the code at 3. Putting back -1 holds the ball still again, so the second
  // sound can only come from a second catch at the same place.
  g_play.balls.slot[0].v = -1;
  UpdatePaddleAndBalls(0, 1);
  EXPECT_EQ(SoundCount(kBounce), 2);
  // A ball moving down into the window is caught in the frame it arrives, after its move.
  PlaceBall(1, 190, 426, 0, 0);
  // At speed 2 the ball goes from 426, above the window, to 428, its first row. Testing the catch
  // before the move would miss it in this frame.
  UpdatePaddleAndBalls(0, 2);
  EXPECT_EQ(g_play.balls.slot[1].y, 428);
  EXPECT_EQ(g_play.balls.slot[1].v, 3);
}

// ---- Space ------------------------------------------------------------------------------------------

TEST_F(Paddle, SpaceReturnsToSelectAndLeavesTheStageAsItIs) {
  g_shell.scene = -3;
  g_shell.fade = 120;
  g_shell.musicFlag = 1;
  g_play.score = 530;
  g_save.shotsLeft = 4;
  PlaceBall(0, 200, 200, 0, 0);
  Cell(3, 3) = 5;
  Press(Key::kSpace);
  UpdatePaddleAndBalls(0, 1);
  EXPECT_EQ(g_shell.scene, game::kSceneSelect);
  EXPECT_EQ(g_shell.fade, 0);
  EXPECT_EQ(g_shell.musicFlag, 0);
  EXPECT_EQ(g_play.score, 530);
  EXPECT_EQ(g_save.shotsLeft, 4);
  EXPECT_EQ(ActiveBalls(), 1);
  EXPECT_EQ(Cell(3, 3), 5);
}

// The stage line of the HUD (x 460 on, y 60 to 79) as drawn by one UpdatePaddleAndBalls.
std::vector<std::uint32_t> HudStageLine(std::int32_t scene, bool space) {
  game::g_assets.blue = MakeColor(0, 0, 255);
  g_shell.scene = scene;
  // Written on every call, as 1 or 0, so that a press from an earlier call does not carry over
  // into the next picture.
  g_shell.input.keys.count[Key::kSpace] = space ? 1 : 0;
  ClearScreen();
  UpdatePaddleAndBalls(0, 1);
  std::vector<std::uint32_t> line;
  const std::uint32_t* picture = HeadlessDrawingPicture();
  for (int y = 60; y < 80; ++y) {
    // The top byte is masked off so that only the colour takes part in the comparisons.
    for (int x = 460; x < kScreenWidth; ++x) line.push_back(picture[y * kScreenWidth + x] & 0xFFFFFFu);
  }
  return line;
}

// Space changes the scene during the same call that draws the HUD, so the stage line must come
// from the scene as it was on entry. The two ASSERTs come first because the final comparison would
// prove nothing if the line were blank or the same for all stages.
TEST_F(Paddle, TheHudOfTheFrameThatLeavesWithSpaceStillNamesTheStage) {
  const std::vector<std::uint32_t> stage3 = HudStageLine(-3, false);
  const std::vector<std::uint32_t> stage4 = HudStageLine(-4, false);
  int blue = 0;
  for (std::uint32_t p : stage3) blue += p == 0x0000FFu ? 1 : 0;
  ASSERT_GT(blue, 0) << "the stage line is drawn in blue";
  ASSERT_NE(stage3, stage4) << "the line shows the stage number";
  EXPECT_EQ(HudStageLine(-3, true), stage3);
  EXPECT_EQ(g_shell.scene, game::kSceneSelect);
}

TEST_F(Paddle, SpaceHeldDoesNotActAgain) {
  g_shell.scene = -3;
  // Two means the key is in its second frame; only a count of 1 leaves the stage.
  g_shell.input.keys.count[Key::kSpace] = 2;
  UpdatePaddleAndBalls(0, 1);
  EXPECT_EQ(g_shell.scene, -3);
}

}  // namespace
