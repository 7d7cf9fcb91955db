// Stage end: the clear sequence (fall, shots back, unlocks), the game over, the fade-in, and whole play frames.
#include "tests/game_play/play_fixture.h"

namespace {

using namespace playtest;
using game::g_play;
using game::g_save;
using game::g_shell;

// ---- Clear: how each stage ends once the fall is over --------------------------------------------------

struct UnlockCase {
  const char* name;
  // Play scenes are negative numbers: scene -n is stage n, so -4 is stage 4.
  std::int32_t scene;
  std::int32_t unlockedBefore;
  std::int32_t unlockedAfter;
  std::int32_t nextScene;
};

class ClearEnd : public PlayFieldTest, public ::testing::WithParamInterface<UnlockCase> {};

// The pool is empty and the clock stands past the end of the fall, so one clear step ends the
// stage. The music flag starts at 1 here and the fade at 300 in the fixture, so the zeros expected
// below are changes made by leaving.
TEST_P(ClearEnd, UnlocksAndLeaves) {
  const UnlockCase& c = GetParam();
  g_shell.scene = c.scene;
  g_shell.musicFlag = 1;
  g_save.stagesUnlocked = c.unlockedBefore;
  g_play.lastBreakMs = 1000;
  HeadlessSetClock(6001);  // 5001 ms after the last break
  RunClearStep();
  EXPECT_EQ(g_save.stagesUnlocked, c.unlockedAfter);
  EXPECT_EQ(g_shell.scene, c.nextScene);
  EXPECT_EQ(g_shell.fade, 0);
  EXPECT_EQ(g_shell.musicFlag, 0);
}

// A clear unlocks the next stage when the stage number equals the count unlocked: scene -4 with 4
// unlocked gives 5, while scene -3 with 5 unlocked leaves 5. Stage 6 has no successor, so its
// count stays at 6 and the staff roll follows.
const UnlockCase kUnlockCases[] = {
    {"stage1_highest_unlocks_2", -1, 1, 2, game::kSceneSelect},
    {"stage4_highest_unlocks_5", -4, 4, 5, game::kSceneSelect},
    {"stage5_highest_unlocks_6", -5, 5, 6, game::kSceneSelect},
    {"stage3_below_highest_unlocks_nothing", -3, 5, 5, game::kSceneSelect},
    {"stage2_with_less_unlocked_unlocks_nothing", -2, 1, 1, game::kSceneSelect},
    {"last_stage_goes_to_staff_roll", -6, 6, 6, game::kSceneStaffRoll},
    {"editor_stage_unlocks_nothing", game::kSceneEditorStage, 3, 3, game::kSceneSelect},
};

INSTANTIATE_TEST_SUITE_P(Table, ClearEnd, ::testing::ValuesIn(kUnlockCases), CaseName());

using StageEnd = PlayFieldTest;

// The limit is exclusive: 6000 - 1000 = 5000 keeps the scene, 6001 - 1000 = 5001 leaves it.
TEST_F(StageEnd, TheFallLastsUpTo5000MsAfterTheLastBreak) {
  g_shell.scene = -2;
  g_play.lastBreakMs = 1000;
  HeadlessSetClock(6000);
  RunClearStep();
  EXPECT_EQ(g_shell.scene, -2) << "exactly 5000 ms: still falling";
  HeadlessSetClock(6001);
  RunClearStep();
  EXPECT_EQ(g_shell.scene, game::kSceneSelect);
}

TEST_F(StageEnd, TheFallSurvivesAClockThatWrapped) {
  g_shell.scene = -2;
  g_play.lastBreakMs = 2147483000;
  // The sum 2147487000 is above the signed maximum, so the cast gives -2147480296. Taken modulo
  // 2^32 the elapsed time is still 4000 ms, within the 5000 ms of the fall.
  HeadlessSetClock(static_cast<int>(2147483000u + 4000u));  // 4000 ms later, past the wrap
  RunClearStep();
  EXPECT_EQ(g_shell.scene, -2);
}

TEST_F(StageEnd, BallsRetiredByTheFallGiveTheirShotsBack) {
  g_shell.scene = -3;
  g_save.shotsLeft = 2;
  // One fall step adds 10 to y and retires a ball from 479 on, so slots 0 and 1 sit on the two
  // sides of that bound. Two retired balls raise the shots from 2 to 4.
  PlaceBall(0, 100, 468, 2, 3);  // 478: stays
  PlaceBall(1, 200, 469, 0, 1);  // 479: retired
  PlaceBall(5, 300, 475, 1, 0);  // 485: retired
  RunClearStep();
  EXPECT_EQ(g_play.balls.slot[0].active, 1);
  EXPECT_EQ(g_play.balls.slot[0].y, 478);
  EXPECT_EQ(g_play.balls.slot[0].h, -1);
  EXPECT_EQ(g_play.balls.slot[0].v, 3) << "only the horizontal code is stopped";
  EXPECT_EQ(g_play.balls.slot[1].active, 0);
  EXPECT_EQ(g_play.balls.slot[5].active, 0);
  EXPECT_EQ(g_save.shotsLeft, 4);
  EXPECT_EQ(SoundCount(kClear), 1);
}

TEST_F(StageEnd, TheEditorStageGivesNoShotsBack) {
  g_shell.scene = game::kSceneEditorStage;
  g_save.shotsLeft = 2;
  PlaceBall(0, 100, 475, 2, 3);
  RunClearStep();
  EXPECT_EQ(g_play.balls.slot[0].active, 0);
  EXPECT_EQ(g_save.shotsLeft, 2);
}

// The ball retired at 485 earns a shot back while the count is already the largest 32-bit value,
// so the sum has to stop there.
TEST_F(StageEnd, ShotsGivenBackSaturate) {
  g_save.shotsLeft = 2147483647;
  PlaceBall(0, 100, 475, 2, 3);
  RunClearStep();
  EXPECT_EQ(g_save.shotsLeft, 2147483647);
}

TEST_F(StageEnd, TheClearSoundPlaysOncePerClearUntilTheNextStageClearsTheFlag) {
  RunClearStep();
  RunClearStep();
  EXPECT_EQ(SoundCount(kClear), 1);
  g_play.clearSoundPlayed = 0;  // what every stage start does
  RunClearStep();
  EXPECT_EQ(SoundCount(kClear), 2);
}

// ---- Game over ------------------------------------------------------------------------------------------

struct GameOverCase {
  const char* name;
  std::int32_t unlockedBefore;
  std::int32_t unlockedAfter;
};

class GameOver : public PlayFieldTest, public ::testing::WithParamInterface<GameOverCase> {};

// With no shot and no ball in the pool, CheckOutOfShots waits, then takes a stage away, refills
// the shots and leaves for the stage select. The wait moves the headless clock, so its length can
// be read from the clock afterwards.
TEST_P(GameOver, TakesOneStageAwayAndRefills) {
  const GameOverCase& c = GetParam();
  g_shell.scene = -2;
  g_shell.musicFlag = 1;
  g_save.shotsLeft = 0;
  g_save.stagesUnlocked = c.unlockedBefore;
  HeadlessSetClock(50000);
  CheckOutOfShots(GetTickMs());
  EXPECT_EQ(g_save.stagesUnlocked, c.unlockedAfter);
  EXPECT_EQ(g_save.shotsLeft, 10);
  EXPECT_EQ(g_shell.scene, game::kSceneSelect);
  EXPECT_EQ(g_shell.fade, 0);
  EXPECT_EQ(g_shell.musicFlag, 0);
  EXPECT_GT(GetTickMs() - 50000, 3000) << "the pause lasts until more than 3000 ms have passed";
}

// The count drops by one with a floor of 1: 3 gives 2, 1 stays 1, and 0 is raised to 1.
const GameOverCase kGameOverCases[] = {
    {"one_stays_one", 1, 1}, {"three_becomes_two", 3, 2}, {"six_becomes_five", 6, 5}, {"zero_becomes_one", 0, 1},
};

INSTANTIATE_TEST_SUITE_P(Table, GameOver, ::testing::ValuesIn(kGameOverCases), CaseName());

TEST_F(StageEnd, NoGameOverWhileAShotOrABallIsLeft) {
  g_shell.scene = -2;
  g_save.stagesUnlocked = 3;
  g_save.shotsLeft = 1;
  CheckOutOfShots(GetTickMs());
  EXPECT_EQ(g_shell.scene, -2);
  g_save.shotsLeft = 0;
  // Now the other half of the condition: no shot left, but one ball still in play.
  PlaceBall(199, 200, 200, 0, 0);
  const int before = GetTickMs();
  CheckOutOfShots(before);
  EXPECT_EQ(g_shell.scene, -2);
  EXPECT_EQ(g_save.stagesUnlocked, 3);
  EXPECT_EQ(GetTickMs(), before) << "no pause";
}

// ---- Fade-in ----------------------------------------------------------------------------------------------

TEST_F(StageEnd, TheFadeClimbsBy5To255AndStays) {
  // A step adds 5, so 51 steps reach 255. The next one stores 260, and further steps leave that
  // value alone.
  g_shell.fade = 0;
  for (int frame = 1; frame <= 51; ++frame) {
    FadeInStep();
    EXPECT_EQ(g_shell.fade, 5 * frame);
  }
  EXPECT_EQ(g_shell.fade, 255) << "the 52nd frame draws at 255";
  for (int frame = 0; frame < 5; ++frame) {
    FadeInStep();
    EXPECT_EQ(g_shell.fade, 260) << "full brightness from then on, and the level stops growing";
  }
}

// What a frame draws after FadeInStep shows its brightness: the same tile drawn after SetDrawBrightness of
// the expected level must give the same picture.
TEST_F(StageEnd, TheFadeDrawsAt0Then5UpTo255AndThenAt255) {
  ASSERT_NO_FATAL_FAILURE(UseTileSheet());
  const int tile = game::g_assets.tileSheet[13];
  auto probe = [tile] {
    ClearScreen();
    DrawImage(100, 100, tile, 0);
    std::uint64_t sum = 0;
    const std::uint32_t* picture = HeadlessDrawingPicture();
    for (int y = 100; y < 125; ++y) {
      for (int x = 100; x < 125; ++x) sum += picture[y * kScreenWidth + x] & 0xFFu;
    }
    return sum;
  };
  SetDrawBrightness(255, 255, 255);
  ASSERT_GT(probe(), 0u) << "the probe tile must not be black";
  g_shell.fade = 0;
  for (int frame = 1; frame <= 60; ++frame) {
    // A step draws at the level it finds and then raises it: frame 1 at 0, frame 2 at 5, frame 52
    // at 5 * 51 = 255. Later frames find 260 stored, which is drawn as 255.
    const int level = frame <= 52 ? 5 * (frame - 1) : 255;
    SetDrawBrightness(level, level, level);
    const std::uint64_t expected = probe();
    FadeInStep();
    EXPECT_EQ(probe(), expected) << "frame " << frame << " should draw at " << level;
  }
}

// ---- Whole play frames: the order of paddle, tiles, clear and game over ------------------------------

TEST_F(StageEnd, ALastBallLostByItsOwnMotionDuringTheFallLosesTheStage) {
  // The balls move before the clear step, and the game-over check comes last. The ball is already
  // gone when the fall would have given its shot back, so the check finds no shot and no ball.
  g_shell.scene = -2;
  g_save.shotsLeft = 0;
  g_save.stagesUnlocked = 3;
  HeadlessSetClock(20000);
  g_play.lastBreakMs = 19000;        // the grid is cleared and the fall is running
  PlaceBall(0, 300, 477, 0, 1);      // speed 3: 477 + 4 = 481, out before the fall moves it
  game::RunPlayFrame(kInvalidHandle, 0, 3);
  EXPECT_EQ(g_shell.scene, game::kSceneSelect);
  EXPECT_EQ(g_save.stagesUnlocked, 2) << "lost although cleared";
  EXPECT_EQ(g_save.shotsLeft, 10);
  EXPECT_EQ(SoundCount(kClear), 1);
}

// Here the ball outlasts its own motion, and the clear step retires it at 483 and returns the
// shot. The game-over check comes afterwards and finds one shot.
TEST_F(StageEnd, ALastBallRetiredByTheFallGivesItsShotBackAndTheStageGoesOn) {
  g_shell.scene = -2;
  g_save.shotsLeft = 0;
  g_save.stagesUnlocked = 3;
  HeadlessSetClock(20000);
  g_play.lastBreakMs = 19000;
  PlaceBall(0, 300, 470, 0, 0);  // speed 3: 473, then the fall: 483
  game::RunPlayFrame(kInvalidHandle, 0, 3);
  EXPECT_EQ(ActiveBalls(), 0);
  EXPECT_EQ(g_save.shotsLeft, 1);
  EXPECT_EQ(g_shell.scene, -2);
  EXPECT_EQ(g_save.stagesUnlocked, 3);
}

// Stage 4 is the highest unlocked, so waiting out the fall would give 5. After 1000 ms the fall is
// still running, and Space leaves before that unlock.
TEST_F(StageEnd, SpaceDuringTheFallUnlocksNothing) {
  g_shell.scene = -4;
  g_save.stagesUnlocked = 4;
  HeadlessSetClock(20000);
  g_play.lastBreakMs = 19000;
  Press(Key::kSpace);
  game::RunPlayFrame(kInvalidHandle, 2, 2);
  EXPECT_EQ(g_shell.scene, game::kSceneSelect);
  EXPECT_EQ(g_save.stagesUnlocked, 4);
}

// The grid is empty from the start, so the first tile pass counts it as cleared, and 5001 - 0 ms
// is past the limit. No block has to be broken for the unlock.
TEST_F(StageEnd, AStageWithNothingToBreakEndsInItsFirstFrameWhenTheLastBreakIsOld) {
  g_shell.scene = -1;
  g_save.stagesUnlocked = 1;
  g_play.lastBreakMs = 0;
  HeadlessSetClock(5001);
  game::RunPlayFrame(kInvalidHandle, 0, 1);
  EXPECT_EQ(g_shell.scene, game::kSceneSelect);
  EXPECT_EQ(g_save.stagesUnlocked, 2);
}

TEST_F(StageEnd, TheEditorStageWithNoShotsIsLostInItsFirstFrame) {
  g_shell.scene = game::kSceneEditorStage;
  g_shell.stageFile.ballSpeed = 2;
  g_shell.stageFile.paddleIndex = 3;
  g_save.shotsLeft = 0;
  g_save.stagesUnlocked = 2;
  Cell(4, 4) = 0;
  game::RunCurrentPlayScene();
  EXPECT_EQ(g_shell.scene, game::kSceneSelect);
  EXPECT_EQ(g_save.stagesUnlocked, 1);
  EXPECT_EQ(g_save.shotsLeft, 10);
}

TEST_F(StageEnd, AFiredBallIsCaughtAndHitsATileInTheFrameItIsFired) {
  g_shell.scene = -1;
  g_play.paddleX = 100;
  g_save.shotsLeft = 3;
  // Z fills (110, 427); speed 1 moves it to (109, 429), the paddle turns it up, then the tile pass runs.
  Cell(4, 17) = 35;  // a target at (100, 425): its touch box holds (109, 429)
  // A hard block stays after the target is gone. Without it the grid would count as cleared in
  // this very pass and the fall would move the ball.
  Cell(0, 0) = 24;
  Press(Key::kZ);
  game::RunPlayFrame(kInvalidHandle, 0, 1);
  ASSERT_EQ(ActiveBalls(), 1);
  EXPECT_EQ(g_play.balls.slot[0].v, 3);
  EXPECT_EQ(g_play.score, 34);
  EXPECT_EQ(Cell(4, 17), kTileEmpty);
  EXPECT_EQ(g_save.shotsLeft, 2);
  EXPECT_EQ(SoundCount(kBounce), 1);
  EXPECT_EQ(SoundCount(kBreak), 1);
}

// ---- StageParams of each play scene -------------------------------------------------------------------

struct ParamsCase {
  const char* name;
  std::int32_t scene;
  std::int32_t fileSpeed, filePaddle;  // used by the editor stage only
  std::int32_t speed;
  std::int32_t rightLimit;
};

class StageParams : public PlayFieldTest, public ::testing::WithParamInterface<ParamsCase> {};

// In mouse mode the pointer at the right edge pushes the paddle to its limit, which differs with
// the paddle index. A ball with both codes 0 moves by the speed on each axis, so one frame shows
// both parameters.
TEST_P(StageParams, SpeedAndPaddleOfTheScene) {
  const ParamsCase& c = GetParam();
  g_shell.scene = c.scene;
  g_shell.stageFile.ballSpeed = c.fileSpeed;
  g_shell.stageFile.paddleIndex = c.filePaddle;
  g_save.controlMode = 0;
  HeadlessSetMouse(639, 0, 0);
  ReadInput();
  // Without a block left the grid would count as cleared, and the fall would add 10 to the ball's
  // y.
  Cell(0, 0) = 24;
  PlaceBall(0, 200, 200, 0, 0);
  game::RunCurrentPlayScene();
  EXPECT_EQ(g_play.balls.slot[0].x, 200 + c.speed);
  EXPECT_EQ(g_play.balls.slot[0].y, 200 + c.speed);
  EXPECT_EQ(g_play.paddleX, c.rightLimit);
}

// Values from a stage file are clamped: speed 0 becomes 1 and 9 becomes 4, paddle -1 gives the
// same limit as stage 1 and 7 the same as stage 6. The lowest int is written as -2147483647 - 1
// because 2147483648 does not fit an int.
const ParamsCase kParamsCases[] = {
    {"stage1", -1, 0, 0, 1, 323},
    {"stage2", -2, 0, 0, 3, 323},
    {"stage3", -3, 0, 0, 2, 323},
    {"stage4", -4, 0, 0, 2, 350},
    {"stage5", -5, 0, 0, 3, 364},
    {"stage6", -6, 0, 0, 4, 394},
    {"editor_stage", game::kSceneEditorStage, 2, 5, 2, 383},
    {"editor_stage_fast_narrow", game::kSceneEditorStage, 4, 1, 4, 337},
    {"editor_stage_speed_0_paddle_minus_1", game::kSceneEditorStage, 0, -1, 1, 323},
    {"editor_stage_speed_9_paddle_7", game::kSceneEditorStage, 9, 7, 4, 394},
    {"editor_stage_extreme_values", game::kSceneEditorStage, -2147483647 - 1, 2147483647, 1, 394},
};

INSTANTIATE_TEST_SUITE_P(Table, StageParams, ::testing::ValuesIn(kParamsCases), CaseName());

}  // namespace
