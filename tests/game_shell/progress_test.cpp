// The player's progress over a whole round: clear stage 1, stage 2 unlocks, F3 saves, a new run finds it.
#include <algorithm>

#include "tests/game_shell/shell_fixture.h"

namespace {

using game::g_play;
using game::g_save;
using game::g_shell;

class ShellProgressTest : public ShellTest {};

TEST_F(ShellProgressTest, ClearingStageOneUnlocksStageTwoForTheNextRun) {
  // This run plays in a folder that the replay of the next run can use as it is.
  const std::string runDir = MakeWorkDir(true, true);
  ASSERT_EQ(chdir(runDir.c_str()), 0);
  game::ReadSaveFile();
  ASSERT_EQ(g_save.stagesUnlocked, 1);

  g_shell.scene = game::kSceneSelect;
  PressOnly({Key::kA});
  game::RunStageSelectScene();
  ASSERT_EQ(g_shell.scene, -1);

  // Every tile broken, and the last break long enough ago that the clear sequence ends in this frame.
  std::fill(std::begin(g_play.grid.cell), std::end(g_play.grid.cell), kTileEmpty);
  g_play.lastBreakMs = 0;
  HeadlessSetClock(20000);
  PressOnly({});
  game::RunCurrentPlayScene();
  EXPECT_EQ(g_shell.scene, game::kSceneSelect);
  EXPECT_EQ(g_shell.musicFlag, 0);
  EXPECT_EQ(g_save.stagesUnlocked, 2);

  PressOnly({Key::kF3});
  game::RunStageSelectScene();
  ASSERT_EQ(g_shell.saveRequest, 1);
  game::WriteSaveFile();
  EXPECT_EQ(ReadBytes(game::kSaveFileName), SaveBytes(10, 2, 0, 0));

  // The next run: stage 2's key starts stage 2 at once.
  const ReplayRun next = RunReplay("game",
                                   "at 2\nkey RETURN down\nat 3\nkey RETURN up\n"
                                   "at 4\nkey B down\n"
                                   "dump 4 next.json\n"
                                   "at 5\nkey ESCAPE down\n",
                                   runDir);
  ASSERT_EQ(next.exitCode, 0) << next.output;
  const nlohmann::json after = ReadJsonFile(runDir, "next.json");
  EXPECT_EQ(after["unlocked"], 2);
  EXPECT_EQ(after["scene"], -2);
  EXPECT_TRUE(EventsOfType(next, "messagebox").empty());
}

// What was reached in play but not saved with F3 is gone at the next start.
TEST_F(ShellProgressTest, UnsavedProgressIsLost) {
  const std::string runDir = MakeWorkDir(true, true);
  WriteBytes(runDir + "/" + game::kSaveFileName, SaveBytes(10, 1, 0, 0));
  ASSERT_EQ(chdir(runDir.c_str()), 0);
  game::ReadSaveFile();
  g_save.stagesUnlocked = 2;
  g_save.highScore = 5000;
  const ReplayRun next = RunReplay("game", "dump 1 next.json\nat 2\nkey ESCAPE down\n", runDir);
  ASSERT_EQ(next.exitCode, 0) << next.output;
  const nlohmann::json after = ReadJsonFile(runDir, "next.json");
  EXPECT_EQ(after["unlocked"], 1);
  EXPECT_EQ(after["high"], 0);
}

}  // namespace
