// Stages played end to end through nubera-replay: the real game, from the title to the end of a stage.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/stage_file.h"
#include "common/tiles.h"
#include "tests/support/replay_harness.h"

namespace {

using nlohmann::json;

constexpr const char* kSaveName = "セーブデータ.pack";

// Shots left, stages unlocked, high score, control mode (0: the paddle follows the mouse).
std::vector<unsigned char> SaveBytes(std::int32_t shots, std::int32_t unlocked) {
  return LittleEndianWords({shots, unlocked, 0, 0});
}

// Title -> select in frames 2 and 3. The start-up places six select balls with four draws each; forcing
// them keeps the seeded draws of play independent of the select scene. Stage 1 then draws its map: 0,
// the five bands of blocks in rows 2 to 6, columns 2 to 15.
constexpr const char* kToStageOne =
    "rand 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "at 2\nkey RETURN down\n"
    "at 3\nkey RETURN up\n"
    "at 4\nkey A down\n"
    "at 5\nkey A up\n";

TEST(PlayEndToEnd, StageOneFiredBallsBreakBlocksForFiftyThreeEach) {
  const std::string dir = MakeWorkDir(true, true);
  WriteBytes(dir + "/" + kSaveName, SaveBytes(10, 1));
  const ReplayRun run = RunReplay("game",
                                  std::string(kToStageOne) +
                                      "mouse 200 300\n"
                                      "at 6\nkey Z down\n"
                                      "at 7\nkey Z up\n"
                                      "dump 6 fired.json\n"
                                      "at 20\nkey X down\n"
                                      "at 21\nkey X up\n"
                                      "dump 300 playing.json\n"
                                      "at 302\nkey ESCAPE down\n",
                                  dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;

  const json fired = ReadJsonFile(dir, "fired.json");
  EXPECT_EQ(fired["scene"], -1);
  EXPECT_EQ(fired["paddleX"], 200);
  EXPECT_EQ(fired["shots"], 9);
  ASSERT_EQ(fired["balls"].size(), 1u);
  // Fired at (210, 427), moved once by speed 1 and turned up by the paddle: leaving up-left, fast.
  EXPECT_EQ(fired["balls"][0], (json{{"slot", 0}, {"x", 209}, {"y", 429}, {"h", 2}, {"v", 3}}));
  for (int row = 2; row <= 6; ++row) EXPECT_EQ(fired["grid"][GridIndex(2, row)], row == 6 ? 0 : row - 1);

  const json playing = ReadJsonFile(dir, "playing.json");
  EXPECT_EQ(playing["scene"], -1);
  EXPECT_EQ(playing["shots"], 8);
  int broken = 0;
  for (int row = 2; row <= 6; ++row) {
    for (int column = 2; column <= 15; ++column) broken += playing["grid"][GridIndex(column, row)] == -1 ? 1 : 0;
  }
  const int score = playing["score"].get<int>();
  const int breaks = CountEvents(run.events, "sound", "name", "koukaonn04.wav");
  EXPECT_GT(broken, 0);
  EXPECT_EQ(score, 53 * breaks) << "every break sound is one plain-block hit";
  EXPECT_GE(breaks, broken) << "a block may yield more than one hit, never fewer";
  // The Z ball climbs 2 pixels a frame and 1 to the left: it meets row 6's bottom face at (83, 177),
  // 126 frames after it was fired.
  EXPECT_EQ(FirstEventFrame(run.events, "sound", "name", "koukaonn04.wav"), 6 + 126);
  EXPECT_EQ(CountEvents(run.events, "sound", "name", "koukaonn05.wav"), 0);
}

// The editor stage with one plain block on the path of the first ball: one break clears it, the ball falls
// out, and the select comes back once more than 5000 ms have passed since the break.
TEST(PlayEndToEnd, EditorStageClearedByOneBreakReturnsToTheSelect) {
  const std::string dir = MakeWorkDir(true, true);
  WriteBytes(dir + "/" + kSaveName, SaveBytes(3, 2));
  std::vector<std::int32_t> words(kGridCells, kTileEmpty);
  words[static_cast<std::size_t>(StageFileIndex(5, 10))] = 3;
  words.push_back(1);  // ballSpeed
  words.push_back(0);  // paddleIndex
  WriteBytes(dir + "/エディタデータ/c.dat", LittleEndianWords(words));
  const ReplayRun run = RunReplay("game",
                                  "at 2\nkey RETURN down\n"
                                  "at 3\nkey RETURN up\n"
                                  "at 4\nkey G down\n"
                                  "at 5\nkey G up\n"
                                  "text \"c\"\n"
                                  "mouse 200 300\n"
                                  "at 6\nkey Z down\n"
                                  "at 7\nkey Z up\n"
                                  "dump 5 loaded.json\n"
                                  "dump 120 falling.json\n"
                                  "dump 300 still.json\n"
                                  "dump 450 back.json\n"
                                  "at 452\nkey ESCAPE down\n",
                                  dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ReadJsonFile(dir, "loaded.json")["scene"], -9);

  // The ball climbs from (209, 429): y 277 lies in the block's bottom face, 76 frames after the shot.
  const int breakFrame = FirstEventFrame(run.events, "sound", "name", "koukaonn04.wav");
  EXPECT_EQ(breakFrame, 6 + 76);
  EXPECT_EQ(CountEvents(run.events, "sound", "name", "koukaonn04.wav"), 1);
  EXPECT_EQ(CountEvents(run.events, "sound", "name", "koukaonn05.wav"), 1) << "the clear sound plays once";
  EXPECT_EQ(FirstEventFrame(run.events, "sound", "name", "koukaonn05.wav"), breakFrame);

  const json falling = ReadJsonFile(dir, "falling.json");
  EXPECT_EQ(falling["scene"], -9);
  EXPECT_EQ(falling["score"], 53);
  EXPECT_EQ(falling["clearSoundPlayed"], 1);
  EXPECT_TRUE(falling["balls"].empty()) << "the fall has taken the ball out";
  EXPECT_EQ(falling["shots"], 3) << "the editor stage neither takes nor gives shots";

  EXPECT_EQ(ReadJsonFile(dir, "still.json")["scene"], -9) << "the clear sequence lasts 5000 ms";
  const json back = ReadJsonFile(dir, "back.json");
  EXPECT_EQ(back["scene"], 2);
  EXPECT_EQ(back["unlocked"], 2);
  EXPECT_EQ(back["shots"], 3);
}

// Stage 1 with one shot: the ball breaks a block, the paddle has moved away, the ball falls out, and the
// game is over: a 3-second pause, one stage taken away, the shots refilled.
TEST(PlayEndToEnd, StageOneLostWhenTheLastBallFallsOut) {
  const std::string dir = MakeWorkDir(true, true);
  WriteBytes(dir + "/" + kSaveName, SaveBytes(1, 2));
  const ReplayRun run = RunReplay("game",
                                  std::string(kToStageOne) +
                                      "mouse 200 300\n"
                                      "at 6\nkey Z down\n"
                                      "at 7\nkey Z up\n"
                                      "mouse 639 300\n"
                                      "dump 7 away.json\n"
                                      "dump 600 lost.json\n"
                                      "at 602\nkey ESCAPE down\n",
                                  dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const json away = ReadJsonFile(dir, "away.json");
  EXPECT_EQ(away["scene"], -1);
  EXPECT_EQ(away["shots"], 0);
  EXPECT_EQ(away["paddleX"], 323);

  const json lost = ReadJsonFile(dir, "lost.json");
  EXPECT_EQ(lost["scene"], 2);
  EXPECT_EQ(lost["unlocked"], 1);
  EXPECT_EQ(lost["shots"], 10);
  EXPECT_GE(lost["score"].get<int>(), 53);
  EXPECT_EQ(CountEvents(run.events, "sound", "name", "koukaonn05.wav"), 0);
}

}  // namespace
