// The gamepad in play: the paddle moved by the D-pad or the stick in both control modes, which device moved
// last in mouse mode, firing with X and B, steering a caught ball, BACK, and the input record's pad counters.
#include "tests/game_play/play_fixture.h"

namespace {

using namespace playtest;
using game::g_play;
using game::g_save;
using game::g_shell;

// The pad as the frame loop reads it: attached, these buttons held, the stick's x.
void SetPad(std::initializer_list<int> held, int stickX = 0) {
  HeadlessSetPadAttached(true);
  for (int b = 0; b < PadButton::kCount; ++b) HeadlessSetPadButton(b, false);
  for (int b : held) HeadlessSetPadButton(b, true);
  HeadlessSetPadAxis(0, stickX);
}

// ---- The paddle: the pad moves it as Left / Right do, LEFTSHOULDER or a gentle stick as left Shift ------

struct PadMoveCase {
  const char* name;
  std::int32_t controlMode;
  std::int32_t startX;
  std::vector<int> buttons;
  int stickX;
  std::vector<int> keys;  // held as well
  std::int32_t endX;      // after one frame
};

class PadMovesPaddle : public PlayFieldTest, public ::testing::WithParamInterface<PadMoveCase> {};

TEST_P(PadMovesPaddle, OneFrame) {
  const PadMoveCase& c = GetParam();
  g_save.controlMode = c.controlMode;
  g_play.paddleX = c.startX;
  HeadlessSetMouse(c.startX, 300, 0);  // a pointer lying still where the paddle is
  SetPad({}, 0);
  for (int b : c.buttons) HeadlessSetPadButton(b, true);
  HeadlessSetPadAxis(0, c.stickX);
  for (int k : c.keys) HeadlessSetKey(k, true);
  ReadInput();
  UpdatePaddleAndBalls(0, 1);
  EXPECT_EQ(g_play.paddleX, c.endX);
}

const PadMoveCase kPadMoveCases[] = {
    {"kb_dpad_right", 1, 100, {PadButton::kRight}, 0, {}, 106},
    {"kb_dpad_left", 1, 100, {PadButton::kLeft}, 0, {}, 94},
    {"kb_dpad_right_shoulder", 1, 100, {PadButton::kRight, PadButton::kLeftShoulder}, 0, {}, 102},
    {"kb_right_shoulder_does_not_slow", 1, 100, {PadButton::kRight, PadButton::kRightShoulder}, 0, {}, 106},
    {"kb_stick_full_right", 1, 100, {}, 32767, {}, 106},
    {"kb_stick_half_left_is_full", 1, 100, {}, -16384, {}, 94},
    {"kb_stick_under_half_right_is_slow", 1, 100, {}, 16383, {}, 102},
    {"kb_stick_gentle_left_is_slow", 1, 100, {}, -8000, {}, 98},
    {"kb_stick_in_dead_zone", 1, 100, {}, 7999, {}, 100},
    {"kb_stick_in_dead_zone_left", 1, 100, {}, -7999, {}, 100},
    {"kb_dpad_beats_gentle_stick", 1, 100, {PadButton::kRight}, 9000, {}, 106},
    {"kb_shoulder_slows_the_arrow_key", 1, 100, {PadButton::kLeftShoulder}, 0, {Key::kRight}, 102},
    {"kb_key_left_and_dpad_right_cancel", 1, 100, {PadButton::kRight}, 0, {Key::kLeft}, 100},
    {"kb_overshoots_right_limit_like_a_key", 1, 320, {PadButton::kRight}, 0, {}, 326},
    {"kb_stops_past_right_limit", 1, 326, {PadButton::kRight}, 0, {}, 326},
    {"kb_overshoots_left_limit", 1, 26, {}, -32768, {}, 20},
    {"mouse_dpad_right", 0, 100, {PadButton::kRight}, 0, {}, 106},
    {"mouse_stick_gentle_left", 0, 100, {}, -10000, {}, 98},
    {"mouse_overshoots_right_limit", 0, 320, {PadButton::kRight}, 0, {}, 326},
    {"mouse_arrow_key_still_does_not_move", 0, 100, {}, 0, {Key::kRight}, 100},
    {"unknown_mode_pad_does_not_move", 2, 100, {PadButton::kRight}, 32767, {}, 100},
};

INSTANTIATE_TEST_SUITE_P(Table, PadMovesPaddle, ::testing::ValuesIn(kPadMoveCases), CaseName());

using PadPlay = PlayFieldTest;

// In mouse mode the pad's move holds until the pointer moves: a mouse lying still never snaps it back.
TEST_F(PadPlay, InMouseModeTheDeviceThatMovedLastHoldsThePaddle) {
  g_save.controlMode = 0;
  const auto frame = [](int mouseX, int mouseY, std::initializer_list<int> held) {
    HeadlessSetMouse(mouseX, mouseY, 0);
    SetPad(held);
    ReadInput();
    UpdatePaddleAndBalls(0, 1);
    return g_play.paddleX;
  };
  EXPECT_EQ(frame(200, 300, {}), 200) << "the mouse leads until the pad moves";
  EXPECT_EQ(frame(200, 300, {PadButton::kRight}), 206);
  EXPECT_EQ(frame(200, 300, {PadButton::kRight}), 212);
  EXPECT_EQ(frame(200, 300, {}), 212) << "pad let go, pointer still: the paddle stays";
  EXPECT_EQ(frame(200, 300, {PadButton::kLeftShoulder}), 212) << "the shoulder alone moves nothing";
  EXPECT_EQ(frame(200, 300, {}), 212);
  EXPECT_EQ(frame(201, 300, {}), 201) << "the pointer moved: the mouse leads again";
  EXPECT_EQ(frame(201, 300, {}), 201);
  EXPECT_EQ(frame(150, 300, {PadButton::kLeft}), 195) << "a pushing pad wins over a moving pointer";
  EXPECT_EQ(frame(150, 300, {}), 195);
  EXPECT_EQ(frame(150, 280, {}), 150) << "a pointer moved up or down leads again too";
  EXPECT_EQ(frame(500, 280, {}), 323);
}

// ---- Firing: X as Z (left), B as X (right) ----------------------------------------------------------

TEST_F(PadPlay, XAndBFireLeftAndRightOncePerPressAndTogetherWithTheKeysOnce) {
  g_save.shotsLeft = 10;
  SetPad({PadButton::kX, PadButton::kB});
  ReadInput();
  UpdatePaddleAndBalls(0, 1);
  ASSERT_EQ(ActiveBalls(), 2);
  EXPECT_EQ(g_play.balls.slot[0].h, 2) << "X: left";
  EXPECT_EQ(g_play.balls.slot[1].h, 0) << "B: right";
  EXPECT_EQ(g_save.shotsLeft, 8);

  ReadInput();  // still held: no new shot
  UpdatePaddleAndBalls(0, 1);
  EXPECT_EQ(ActiveBalls(), 2);

  ResetBallPool();
  SetPad({PadButton::kX});
  HeadlessSetKey(Key::kZ, true);
  ReadInput();
  UpdatePaddleAndBalls(0, 1);
  EXPECT_EQ(ActiveBalls(), 1) << "Z and the pad's X in one frame are one shot to the left";
  EXPECT_EQ(g_save.shotsLeft, 7);
}

// ---- Steering a caught ball: the pad's inputs as the arrows and left Shift ----------------------------

struct PadSteerCase {
  const char* name;
  std::vector<int> buttons;
  int stickX;
  std::int32_t h;
};

class PadSteering : public PlayFieldTest, public ::testing::WithParamInterface<PadSteerCase> {};

TEST_P(PadSteering, SetsCodes) {
  const PadSteerCase& c = GetParam();
  g_save.controlMode = 1;
  g_play.paddleX = 100;
  SetPad({}, c.stickX);
  for (int b : c.buttons) HeadlessSetPadButton(b, true);
  ReadInput();
  PlaceBall(0, 140, 440, -1, 0);
  UpdatePaddleAndBalls(0, 1);
  EXPECT_EQ(g_play.balls.slot[0].h, c.h);
  EXPECT_EQ(g_play.balls.slot[0].v, 3);
}

const PadSteerCase kPadSteerCases[] = {
    {"nothing_keeps_code", {}, 0, -1},
    {"shoulder_alone_keeps_code", {PadButton::kLeftShoulder}, 0, -1},
    {"dpad_right", {PadButton::kRight}, 0, 1},
    {"dpad_right_shoulder", {PadButton::kRight, PadButton::kLeftShoulder}, 0, 0},
    {"dpad_left", {PadButton::kLeft}, 0, 3},
    {"dpad_left_shoulder", {PadButton::kLeft, PadButton::kLeftShoulder}, 0, 2},
    {"both_left_decides", {PadButton::kLeft, PadButton::kRight}, 0, 3},
    {"stick_full_right", {}, 30000, 1},
    {"stick_gentle_left", {}, -12000, 2},
};

INSTANTIATE_TEST_SUITE_P(Table, PadSteering, ::testing::ValuesIn(kPadSteerCases), CaseName());

// ---- BACK as Space ----------------------------------------------------------------------------------

TEST_F(PadPlay, BackReturnsToTheSelectAsSpaceDoes) {
  g_shell.musicFlag = 1;
  SetPad({PadButton::kBack});
  ReadInput();
  UpdatePaddleAndBalls(0, 1);
  EXPECT_EQ(g_shell.scene, game::kSceneSelect);
  EXPECT_EQ(g_shell.musicFlag, 0);
}

// ---- The input record: counters as the keys' ------------------------------------------------------

TEST_F(PadPlay, TheInputRecordCountsPadButtonsAndStickPushesAndAPulledPadHoldsNothing) {
  const play::PadInput& pad = g_shell.input.pad;
  ReadInput();
  EXPECT_EQ(pad.attached, 0);

  SetPad({PadButton::kA}, 20000);
  ReadInput();
  EXPECT_EQ(pad.attached, 1);
  EXPECT_TRUE(play::PadPressed(g_shell.input, PadButton::kA));
  EXPECT_EQ(pad.stickRight, 1);
  ReadInput();
  EXPECT_FALSE(play::PadPressed(g_shell.input, PadButton::kA));
  EXPECT_TRUE(play::PadHeld(g_shell.input, PadButton::kA));
  EXPECT_EQ(pad.stickRight, 2);
  EXPECT_EQ(pad.leftX, 20000);

  HeadlessSetPadAxis(0, 16383);  // back under half way: the push is over
  ReadInput();
  EXPECT_EQ(pad.stickRight, 0);
  HeadlessSetPadAxis(0, -16384);
  ReadInput();
  EXPECT_EQ(pad.stickLeft, 1);

  HeadlessSetPadButton(PadButton::kBack, true);
  HeadlessSetPadButton(PadButton::kStart, true);
  ReadInput();
  EXPECT_TRUE(play::PadQuitHeld(g_shell.input));

  HeadlessSetPadAttached(false);
  ReadInput();
  EXPECT_EQ(pad.attached, 0);
  EXPECT_FALSE(play::PadHeld(g_shell.input, PadButton::kA));
  EXPECT_FALSE(play::PadQuitHeld(g_shell.input));
  EXPECT_EQ(pad.leftX, 0);
  EXPECT_EQ(pad.stickLeft, 0);
}

}  // namespace
