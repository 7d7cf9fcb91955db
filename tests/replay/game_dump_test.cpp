// The game's replay dump: every key of the format, with values taken from the right fields and places.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "game/game.h"

namespace {

// Checks that the game's state reaches the replay dump under the right keys. Dump has
// WriteGameDump write to a temporary file, reads it back and parses it, so text that is not valid
// JSON fails the test as well. The state is global, so each test calls ResetGameState first and
// then sets what it wants to see.
nlohmann::json Dump(int frame) {
  std::FILE* f = std::tmpfile();
  EXPECT_NE(f, nullptr);
  game::WriteGameDump(f, frame);
  std::rewind(f);
  std::string text;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  return nlohmann::json::parse(text);
}

TEST(GameDump, HoldsEveryKeyFromItsField) {
  using namespace game;
  ResetGameState();
  g_shell.scene = kSceneEditorStage;
  g_shell.fade = 52;
  g_play.score = 1234;
  g_save = {7, 3, 9999, 1};
  g_play.paddleX = -5;
  g_play.clearCount = 361;
  g_play.clearSoundPlayed = 1;
  g_play.spawnerCount = 4;
  // The lowest int, written as a subtraction because 2147483648 does not fit an int.
  g_play.lastBreakMs = -2147483647 - 1;
  g_shell.musicFlag = 1;
  g_shell.saveRequest = 1;
  g_play.balls.slot[3] = {1, 10, 20, 0, 3};
  g_play.balls.slot[199] = {1, 630, 470, 2, 1};
  // The first field marks a slot in use; here it is 0, so the expected list leaves slot 5 out.
  g_play.balls.slot[5] = {0, 1, 479, 0, 0};
  for (int i = 0; i < kGridCells; ++i) g_play.grid.cell[i] = kTileEmpty;
  g_play.grid.cell[GridIndex(2, 1)] = 37;  // column 2, row 1
  g_shell.title = {11, 12, 1, 2};
  for (int i = 0; i < kBuiltInStages; ++i) g_shell.selectBalls[i] = {i, 100 + i, i % 4, 3 - i % 4};
  g_shell.selectCursor = 9;
  for (int i = 0; i < kRollLines; ++i) g_shell.rollY[i] = 480 - i;
  g_shell.stageFile.ballSpeed = 4;
  g_shell.stageFile.paddleIndex = 6;
  g_shell.still.paused = 1;
  g_shell.still.help = 1;
  SetSoundLevel(30, 1);

  const nlohmann::json d = Dump(42);
  // Put back before the checks, since a failing ASSERT leaves the test at once and the level would
  // carry over to later tests.
  SetSoundLevel(kVolumeMax, 0);
  EXPECT_EQ(d["frame"], 42);
  EXPECT_EQ(d["scene"], -9);
  EXPECT_EQ(d["fade"], 52);
  EXPECT_EQ(d["score"], 1234);
  EXPECT_EQ(d["shots"], 7);
  EXPECT_EQ(d["unlocked"], 3);
  EXPECT_EQ(d["high"], 9999);
  EXPECT_EQ(d["controlMode"], 1);
  EXPECT_EQ(d["paddleX"], -5);
  EXPECT_EQ(d["clearCount"], 361);
  EXPECT_EQ(d["clearSoundPlayed"], 1);
  EXPECT_EQ(d["spawnerCount"], 4);
  EXPECT_EQ(d["lastBreak"], -2147483647 - 1);
  EXPECT_EQ(d["musicFlag"], 1);
  EXPECT_EQ(d["saveRequest"], 1);
  EXPECT_EQ(d["balls"], nlohmann::json::parse(R"([{"slot":3,"x":10,"y":20,"h":0,"v":3},
                                                  {"slot":199,"x":630,"y":470,"h":2,"v":1}])"));
  // Stops here on a wrong size, because indexing a const JSON array past its end is undefined.
  ASSERT_EQ(d["grid"].size(), 361u);
  EXPECT_EQ(d["grid"][19 * 1 + 2], 37);
  EXPECT_EQ(d["grid"][0], -1);
  EXPECT_EQ(d["title"], nlohmann::json::parse(R"({"x":11,"y":12,"h":1,"v":2})"));
  ASSERT_EQ(d["selectBalls"].size(), 6u);
  // For i = 5, h is 5 % 4 = 1 and v is 3 - 1 = 2.
  EXPECT_EQ(d["selectBalls"][5], nlohmann::json::parse(R"({"x":5,"y":105,"h":1,"v":2})"));
  EXPECT_EQ(d["selectCursor"], 9);
  ASSERT_EQ(d["rollY"].size(), 100u);
  EXPECT_EQ(d["rollY"][0], 480);
  EXPECT_EQ(d["rollY"][99], 381);
  EXPECT_EQ(d["editorStage"], nlohmann::json::parse(R"({"ballSpeed":4,"paddleIndex":6})"));
  EXPECT_EQ(d["paused"], 1);
  EXPECT_EQ(d["help"], 1);
  EXPECT_EQ(d["volume"], 30);
  EXPECT_EQ(d["muted"], 1);
  EXPECT_EQ(d["unsaved"], 1) << "the record differs from the one last read or written (none: all zero)";
  EXPECT_EQ(d["language"], "ja");
  // A key added to the dump has to raise this count.
  EXPECT_EQ(d.size(), 30u) << "no key beyond the format's, the sets' two, unsaved and language";
}

TEST(GameDump, EmptyPoolGivesEmptyBallList) {
  game::ResetGameState();
  // The list must be there as [], not as null.
  EXPECT_EQ(Dump(0)["balls"], nlohmann::json::array());
}

}  // namespace
