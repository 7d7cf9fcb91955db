// The title and the stage select: bouncing pictures, keys, music, and what starting a stage sets up.
#include <algorithm>
#include <climits>

#include "tests/game_shell/shell_fixture.h"

namespace {

using game::g_play;
using game::g_save;
using game::g_shell;

class ShellScenesTest : public ShellTest {};

// In the motion codes h and v, 0 and 1 go forward by 1 or 2 pixels a frame, and 2 and 3 go back by
// 1 or 2. The same four codes serve both axes, so x 10 with h 0 becomes 11, and y 20 with v 3
// becomes 18.
struct MoveCase {
  const char* name;
  game::BouncingPicture before;
  std::vector<int> draws;  // GetRandom answers the move takes
  game::BouncingPicture after;
};

// The title picture bounces inside 0..425 x 0..265; x moves before y, each turn draws a new speed.
TEST_F(ShellScenesTest, TitlePictureBouncesByMotionCodes) {
  // A turn comes after the step, and the position is not pulled back to the bound: x 424 with code
  // 1 lands on 426 and stays there. At the upper bound the new code is 2 plus the draw, at the
  // lower bound it is the draw alone. So x 1 with code 3 goes to -1, and draw 0 gives code 0. When
  // both axes turn, x takes the first answer and y the second.
  const MoveCase cases[] = {
      {"both forward", {10, 20, 0, 1}, {}, {11, 22, 0, 1}},
      {"both back", {10, 20, 2, 3}, {}, {9, 18, 2, 3}},
      {"x reaches the bound and turns slowly", {424, 20, 0, 0}, {0}, {425, 21, 2, 0}},
      {"x passes the bound and turns fast", {424, 20, 1, 0}, {1}, {426, 21, 3, 0}},
      {"y reaches the bound", {0, 263, 0, 1}, {1}, {1, 265, 0, 3}},
      {"x reaches 0 then y reaches 0", {1, 2, 2, 3}, {1, 0}, {0, 0, 1, 0}},
      {"below the lower bound still turns", {1, 50, 3, 2}, {0}, {-1, 49, 0, 2}},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetPlatform();
    g_shell.title = c.before;
    for (int d : c.draws) HeadlessQueueRandom(d);
    PressOnly({});
    game::RunTitleScene();
    // An answer left in the queue would mean that an expected turn did not draw.
    EXPECT_EQ(HeadlessQueuedRandomCount(), 0);
    EXPECT_EQ(g_shell.title.x, c.after.x);
    EXPECT_EQ(g_shell.title.y, c.after.y);
    EXPECT_EQ(g_shell.title.h, c.after.h);
    EXPECT_EQ(g_shell.title.v, c.after.v);
    EXPECT_EQ(g_shell.scene, game::kSceneTitle);
  }
}

// A key count of 1 is the frame the key goes down, and a higher count means it is still held.
// Without this difference, one long press could act again in the frames that follow.
TEST_F(ShellScenesTest, ReturnLeavesTheTitleOnlyWhenJustPressed) {
  SetKeyCount(Key::kReturn, 2);
  game::RunTitleScene();
  EXPECT_EQ(g_shell.scene, game::kSceneTitle);
  EXPECT_TRUE(LoggedEvents("sound").empty());

  // A fade that is not 0 beforehand, so that the reset on leaving shows.
  g_shell.fade = 40;
  SetKeyCount(Key::kReturn, 1);
  game::RunTitleScene();
  EXPECT_EQ(g_shell.scene, game::kSceneSelect);
  EXPECT_EQ(g_shell.fade, 0);
  EXPECT_EQ(CountLogged("stopsound", "kidou.wav"), 1);
  const auto sounds = LoggedEvents("sound");
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0]["name"], "koukaonn06.wav");
  EXPECT_EQ(sounds[0]["mode"], 0);
}

TEST_F(ShellScenesTest, SelectStartsItsMusicOncePerEntry) {
  g_shell.scene = game::kSceneSelect;
  g_save.stagesUnlocked = 1;
  PressOnly({});
  game::RunStageSelectScene();
  // The first frame set musicFlag to 1, and that flag alone keeps this second frame from starting
  // the music again.
  game::RunStageSelectScene();
  auto music = LoggedEvents("music");
  ASSERT_EQ(music.size(), 1u);
  EXPECT_EQ(music[0]["name"], "onngaku01.mid");
  EXPECT_EQ(music[0]["mode"], 3);
  EXPECT_EQ(g_shell.musicFlag, 1);
  g_shell.musicFlag = 0;  // every way back to the select clears it
  game::RunStageSelectScene();
  EXPECT_EQ(LoggedEvents("music").size(), 2u);
}

TEST_F(ShellScenesTest, ControlModeKeysAndSaveRequest) {
  const struct {
    const char* name;
    std::initializer_list<int> keys;
    std::int32_t modeBefore, modeAfter, saveRequest;
  } cases[] = {
      {"F1 mouse", {Key::kF1}, 1, 0, 0},
      {"F2 keyboard", {Key::kF2}, 0, 1, 0},
      {"F1 and F2 together end in keyboard", {Key::kF1, Key::kF2}, 0, 1, 0},
      {"F3 asks for a save", {Key::kF3}, 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_shell.scene = game::kSceneSelect;
    // The platform is not reset between these cases, so each sets the scene, the request and the
    // mode it depends on.
    g_shell.saveRequest = 0;
    g_save.controlMode = c.modeBefore;
    PressOnly(c.keys);
    game::RunStageSelectScene();
    EXPECT_EQ(g_save.controlMode, c.modeAfter);
    // The scene only raises the request. WriteSaveFile does the writing and sets the flag back to
    // 0, so a 1 here is a save still to be done.
    EXPECT_EQ(g_shell.saveRequest, c.saveRequest);
    EXPECT_EQ(g_shell.scene, game::kSceneSelect);
  }
  // A key held from the frame before does nothing.
  g_save.controlMode = 1;
  // F3 from the last case is let go first. The mode starts as keyboard, so an F1 wrongly taken as
  // new would show as 0.
  PressOnly({});
  SetKeyCount(Key::kF1, 2);
  game::RunStageSelectScene();
  EXPECT_EQ(g_save.controlMode, 1);
}

// Only the balls of unlocked stages are moved; a stored count beyond six moves all six and no more.
TEST_F(ShellScenesTest, SelectBallsOfUnlockedStagesMove) {
  const struct {
    std::int32_t unlocked;
    int moving;
  } cases[] = {{0, 0}, {1, 1}, {4, 4}, {6, 6}, {7, 6}, {INT_MAX, 6}, {-3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unlocked);
    // Codes 0 and 0 mean one pixel right and one down, and the start is far enough from the bounds
    // that no ball turns or needs a random answer.
    for (int i = 0; i < game::kBuiltInStages; ++i) g_shell.selectBalls[i] = {100 + i, 100, 0, 0};
    g_save.stagesUnlocked = c.unlocked;
    g_shell.scene = game::kSceneSelect;
    PressOnly({});
    game::RunStageSelectScene();
    for (int i = 0; i < game::kBuiltInStages; ++i) {
      // With 4 unlocked, ball 3 goes from 103 to 104 while ball 4 stays at 104.
      EXPECT_EQ(g_shell.selectBalls[i].x, 100 + i + (i < c.moving ? 1 : 0)) << i;
      EXPECT_EQ(g_shell.selectBalls[i].y, 100 + (i < c.moving ? 1 : 0)) << i;
    }
  }
}

// The balls use the title picture's codes with their own bounds, 545 and 385. The two answers
// differ to show the order: x takes the 1 and gets code 3, y takes the 0 and gets code 2.
TEST_F(ShellScenesTest, SelectBallTurnsAtItsBounds) {
  g_save.stagesUnlocked = 1;
  g_shell.selectBalls[0] = {544, 384, 0, 0};
  HeadlessQueueRandom(1);
  HeadlessQueueRandom(0);
  PressOnly({});
  game::RunStageSelectScene();
  EXPECT_EQ(HeadlessQueuedRandomCount(), 0);
  EXPECT_EQ(g_shell.selectBalls[0].x, 545);
  EXPECT_EQ(g_shell.selectBalls[0].y, 385);
  EXPECT_EQ(g_shell.selectBalls[0].h, 3);
  EXPECT_EQ(g_shell.selectBalls[0].v, 2);
}

// Keys are tested A to F, then G; each allowed one starts its stage in turn and the last decides.
TEST_F(ShellScenesTest, StageKeysHonourTheUnlockedStages) {
  const struct {
    const char* name;
    std::int32_t unlocked;
    std::initializer_list<int> keys;
    std::int32_t scene;
    // Each start plays the sound and stops the music once, so these events count the starts even
    // when a later key replaces the scene. A and C with three stages give 2 starts and scene -3.
    int starts;
  } cases[] = {
      {"A with one stage", 1, {Key::kA}, -1, 1},
      {"locked B does nothing", 1, {Key::kB}, game::kSceneSelect, 0},
      {"F with all six", 6, {Key::kF}, game::kSceneLastStage, 1},
      {"A and C: both start, C decides", 3, {Key::kC, Key::kA}, -3, 2},
      {"A and locked D", 3, {Key::kA, Key::kD}, -1, 1},
      {"F and G: G decides", 6, {Key::kF, Key::kG}, game::kSceneNameEntry, 2},
      {"G with no stage unlocked", 0, {Key::kG}, game::kSceneNameEntry, 1},
      {"A with no stage unlocked", 0, {Key::kA}, game::kSceneSelect, 0},
      {"seventh stage stored: F works", 9, {Key::kF}, game::kSceneLastStage, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the event log as well, otherwise the starts of earlier cases would be counted again.
    ResetPlatform();
    g_shell.scene = game::kSceneSelect;
    g_shell.musicFlag = 1;
    g_save.stagesUnlocked = c.unlocked;
    PressOnly(c.keys);
    game::RunStageSelectScene();
    EXPECT_EQ(g_shell.scene, c.scene);
    EXPECT_EQ(CountLogged("sound", "koukaonn02.wav"), c.starts);
    EXPECT_EQ(CountLogged("stopmusic", "onngaku01.mid"), c.starts);
    for (const auto& e : LoggedEvents("sound")) EXPECT_EQ(e["mode"], 0);
  }
}

// A stage can have several maps, which lie one after another in kStageMaps from
// FirstMapOfStage(n). Any of them is accepted, but all kGridCells cells must match.
bool GridIsAMapOfStage(int n) {
  for (int k = 0; k < game::MapCountOfStage(n); ++k) {
    const TileCode* map = game::kStageMaps[game::FirstMapOfStage(n) + k];
    if (std::equal(map, map + kGridCells, g_play.grid.cell)) return true;
  }
  return false;
}

TEST_F(ShellScenesTest, StartStageSetsUpThePlayFieldAndKeepsProgress) {
  for (int n = 1; n <= game::kBuiltInStages; ++n) {
    SCOPED_TRACE(n);
    ResetPlatform();
    g_save = {7, 6, 900, 1};
    // Every value the start must clear is made nonzero first, and those it must keep get values
    // that are easy to recognise.
    g_play.score = 55;
    g_play.clearCount = 361;
    g_play.clearSoundPlayed = 1;
    g_play.paddleX = 321;
    // A ball in a slot well past the first, so that clearing only the leading slots would be
    // noticed.
    g_play.balls.slot[17] = {1, 10, 10, 0, 0};
    g_shell.scene = game::kSceneSelect;
    g_shell.musicFlag = 1;
    g_shell.fade = 120;
    std::fill(std::begin(g_play.grid.cell), std::end(g_play.grid.cell), 99);
    game::StartStage(n);
    EXPECT_EQ(g_shell.scene, -n);
    EXPECT_EQ(g_shell.fade, 0);
    // The flag stays 1 although the music has been stopped. It is the way back to the select that
    // clears it.
    EXPECT_EQ(g_shell.musicFlag, 1);
    EXPECT_EQ(g_play.score, 0);
    EXPECT_EQ(g_play.clearCount, 0);
    EXPECT_EQ(g_play.clearSoundPlayed, 0);
    EXPECT_EQ(g_play.paddleX, 321);
    for (const game::Ball& b : g_play.balls.slot) EXPECT_EQ(b.active, 0);
    EXPECT_TRUE(GridIsAMapOfStage(n));
    EXPECT_EQ(g_save.shotsLeft, 7);
    EXPECT_EQ(g_save.stagesUnlocked, 6);
    EXPECT_EQ(g_save.highScore, 900);
    // The stage-start sound is heard to its end before the music stops.
    ASSERT_GE(HeadlessEventCount(), 2);
    EXPECT_EQ(nlohmann::json::parse(HeadlessEvent(0))["type"], "sound");
    EXPECT_EQ(nlohmann::json::parse(HeadlessEvent(1))["type"], "stopmusic");
  }
}

TEST_F(ShellScenesTest, StartEditorStageEmptiesBallsButKeepsTheGrid) {
  std::fill(std::begin(g_play.grid.cell), std::end(g_play.grid.cell), 13);
  g_play.balls.slot[0] = {1, 10, 10, 0, 0};
  g_play.score = 10;
  g_play.clearCount = 5;
  g_play.clearSoundPlayed = 1;
  // With no shots and no stage unlocked, the editor's stage still starts.
  g_save = {0, 0, 3, 0};
  g_shell.scene = game::kSceneSelect;
  game::StartEditorStage();
  EXPECT_EQ(g_shell.scene, game::kSceneNameEntry);
  EXPECT_EQ(g_shell.fade, 0);
  EXPECT_EQ(g_play.balls.slot[0].active, 0);
  EXPECT_EQ(g_play.score, 0);
  EXPECT_EQ(g_play.clearCount, 0);
  EXPECT_EQ(g_play.clearSoundPlayed, 0);
  EXPECT_TRUE(std::all_of(std::begin(g_play.grid.cell), std::end(g_play.grid.cell), [](TileCode c) { return c == 13; }));
  EXPECT_EQ(CountLogged("sound", "koukaonn02.wav"), 1);
  EXPECT_EQ(CountLogged("stopmusic", "onngaku01.mid"), 1);
}

// Count of lit pixels in a band of rows starting at x, and whether all of them are pure red or black.
struct Band {
  int lit;
  bool onlyRed;
};
// Looks at rows y0 up to but not including y1, from x0 to the right edge. A band with nothing lit
// still reports onlyRed as true, so callers that expect text must check lit too.
Band InspectBand(int x0, int y0, int y1) {
  const std::uint32_t* picture = HeadlessDrawingPicture();
  Band band{0, true};
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < kScreenWidth; ++x) {
      // Only the three colour bytes count. A dim red such as 0x400000 passes as red, while
      // 0x400001 has some blue and does not.
      const std::uint32_t p = picture[y * kScreenWidth + x] & 0xFFFFFF;
      if (p == 0) continue;
      ++band.lit;
      // Text edges are blended with the black below: red only, of any strength.
      if ((p & 0x00FFFF) != 0) band.onlyRed = false;
    }
  }
  return band;
}

// The select's texts are red, each on its own line; the mode line shows only for modes 0 and 1.
TEST_F(ShellScenesTest, SelectTextsAreRedOnTheirLines) {
  const struct {
    std::int32_t mode;
    bool modeLine;
  } cases[] = {{0, true}, {1, true}, {2, false}, {-1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    game::g_assets.selectBackground = kInvalidHandle;  // the texts alone on black
    g_shell.fade = 300;
    g_shell.musicFlag = 1;
    g_save.stagesUnlocked = 0;
    g_save.controlMode = c.mode;
    PressOnly({});
    // Each case starts from black, so the mode line drawn for mode 1 cannot be taken for one in
    // mode 2.
    ClearScreen();
    game::RunStageSelectScene();
    const int lineTops[] = {50, 70, 100, 120, 140, 160, 180, 200, 220, 240, 260, 340, 400, 420};
    for (int top : lineTops) {
      // The lines from y 340 down begin at x 460, the upper ones at x 50. A line is 16 rows high,
      // so the one at 100 covers rows 100 to 115 and ends before the next at 120.
      const Band band = InspectBand(top >= 340 ? 460 : 50, top, top + 16);
      EXPECT_GT(band.lit, 30) << "line at y " << top;
      EXPECT_TRUE(band.onlyRed) << "line at y " << top;
    }
    const Band modeLine = InspectBand(460, 460, 476);
    // For modes 2 and -1 the band must stay nearly empty, and the colour check after it then holds
    // by itself.
    EXPECT_EQ(modeLine.lit > 30, c.modeLine);
    EXPECT_TRUE(modeLine.onlyRed);
    // Nothing between the lines.
    EXPECT_EQ(InspectBand(0, 280, 340).lit, 0);
    EXPECT_EQ(InspectBand(0, 0, 50).lit, 0);
  }
}

}  // namespace
