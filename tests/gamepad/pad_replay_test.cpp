// The game played with a gamepad through nubera-replay: from the title to a cleared stage and back with the
// pad alone, the stage select's highlight, BACK, Y, the editor stage, and a pad pulled out mid-press.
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

// Shots left, stages unlocked, high score 0, control mode (0 mouse, 1 keyboard).
std::vector<unsigned char> SaveBytes(std::int32_t shots, std::int32_t unlocked, std::int32_t mode) {
  return LittleEndianWords({shots, unlocked, 0, mode});
}

// The select balls placed at (0, 0) moving slowly, so nothing on the title or the select draws a random
// number in the first frames; the next draw is the map's.
const std::string kQuietStart = "rand " + [] {
  std::string zeros;
  for (int i = 0; i < 24; ++i) zeros += "0 ";
  return zeros;
}() + "\n";

std::string Dump(int frame) { return "dump " + std::to_string(frame) + " d" + std::to_string(frame) + ".json\n"; }

// Title, stage select, stage 1 chosen by the D-pad and A, the paddle moved by the D-pad and the stick in
// mouse mode, shots with X and B, the stage cleared and the select back with stage 2 open, then BACK and
// START held together end the game: not one key, mouse move or click.
TEST(PadEndToEnd, AWholeRunFromTheTitleToAClearedStageAndBackWithThePadAlone) {
  const std::string dir = MakeWorkDir(true, true);
  WriteBytes(dir + "/" + kSaveName, SaveBytes(99, 1, 0));
  std::string script = kQuietStart + "rand 0\n"  // map 1-0: five bands of plain blocks
                       "at 0\npad attach\n";
  script += ScriptPadPress(2, "A");
  script += ScriptPadPress(5, "DPRIGHT") + ScriptPadPress(7, "DPRIGHT") + ScriptPadPress(9, "DPLEFT") + ScriptPadPress(11, "A");
  script += "at 13\npad DPRIGHT down\nat 23\npad DPRIGHT up\n";
  script += "at 31\naxis LEFTX 32767\nat 36\naxis LEFTX -12000\nat 41\naxis LEFTX 0\n";
  script += ScriptPadPress(42, "X") + ScriptPadPress(44, "B");
  // Then shots to either side every eight frames while the paddle sweeps by D-pad and stick.
  for (int k = 0, frame = 50; frame < 1190; ++k, frame += 8) {
    script += ScriptPadPress(frame, k % 2 == 0 ? "X" : "B");
    const std::string at = "at " + std::to_string(frame) + "\n";
    if (k % 12 == 0) script += at + "pad DPRIGHT down\n";
    if (k % 12 == 3) script += at + "pad DPRIGHT up\n";
    if (k % 12 == 6) script += at + "axis LEFTX -32768\n";
    if (k % 12 == 9) script += at + "axis LEFTX 0\n";
  }
  script += "at 1200\npad BACK down\npad START down\n";
  for (int frame : {3, 5, 7, 9, 11, 12, 22, 30, 35, 40, 44, 1199}) script += Dump(frame);
  const ReplayRun run = RunReplay("game", script, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;

  EXPECT_EQ(ReadJsonFile(dir, "d3.json")["scene"], 2) << "A passed the title";
  EXPECT_EQ(ReadJsonFile(dir, "d3.json")["selectCursor"], 0);
  EXPECT_EQ(ReadJsonFile(dir, "d5.json")["selectCursor"], 1) << "the first press shows the highlight";
  EXPECT_EQ(ReadJsonFile(dir, "d7.json")["selectCursor"], 9) << "past the locked stages to the editor stage";
  EXPECT_EQ(ReadJsonFile(dir, "d9.json")["selectCursor"], 1);
  EXPECT_EQ(ReadJsonFile(dir, "d11.json")["scene"], -1);
  EXPECT_EQ(CountEvents(run.events, "sound", "name", "koukaonn02.wav"), 1) << "the stage-start sound, as A on the keyboard";

  // Mouse mode with the pointer lying at x 0: the paddle follows it until the pad moves it.
  EXPECT_EQ(ReadJsonFile(dir, "d12.json")["paddleX"], 25);
  EXPECT_EQ(ReadJsonFile(dir, "d22.json")["paddleX"], 25 + 10 * 6) << "D-pad: 6 a frame";
  EXPECT_EQ(ReadJsonFile(dir, "d30.json")["paddleX"], 85) << "the still mouse does not snap it back";
  EXPECT_EQ(ReadJsonFile(dir, "d35.json")["paddleX"], 85 + 5 * 6) << "stick pushed fully";
  EXPECT_EQ(ReadJsonFile(dir, "d40.json")["paddleX"], 115 - 5 * 2) << "stick pushed gently";
  const json fired = ReadJsonFile(dir, "d44.json");
  EXPECT_EQ(fired["shots"], 97);
  ASSERT_EQ(fired["balls"].size(), 2u);
  EXPECT_EQ(fired["balls"][0]["h"], 2) << "X fires left";
  EXPECT_EQ(fired["balls"][1]["h"], 0) << "B fires right";

  const json back = ReadJsonFile(dir, "d1199.json");
  EXPECT_EQ(back["scene"], 2);
  EXPECT_EQ(back["unlocked"], 2) << "stage 1 cleared";
  EXPECT_EQ(CountEvents(run.events, "sound", "name", "koukaonn05.wav"), 1) << "the clear sound";
  ASSERT_FALSE(run.events.empty());
  EXPECT_EQ(run.events.back()["type"], "exit");
  EXPECT_EQ(run.events.back()["frame"], 1200) << "BACK and START held together quit as Escape does";
}

// START passes the title; the highlight visits only the open stages and the editor stage, round from the
// last to the first, moving once per press of the D-pad and once per push of the stick past half way; Y
// saves; A starts the highlighted stage; BACK returns to the select, where the highlight stays; the editor
// stage is chosen like any other and its name typed as always.
TEST(PadEndToEnd, TheSelectHighlightSkipsLockedStagesAndStartsWhatItShows) {
  const std::string dir = MakeWorkDir(true, true);
  WriteBytes(dir + "/" + kSaveName, SaveBytes(10, 3, 1));
  std::vector<std::int32_t> words(kGridCells, kTileEmpty);
  words[static_cast<std::size_t>(StageFileIndex(5, 10))] = 3;
  words.push_back(1);  // ballSpeed
  words.push_back(0);  // paddleIndex
  WriteBytes(dir + "/エディタデータ/c.dat", LittleEndianWords(words));

  std::string script = kQuietStart + "rand 0\n"  // stage 3: map 3-0 on its first draw
                       "text \"c\"\n"
                       "pad attach\n";
  script += ScriptPadPress(2, "START");
  script += ScriptPadPress(4, "DPRIGHT");                                       // 1
  script += "at 6\naxis LEFTX 20000\nat 9\naxis LEFTX 0\n";          // 2, however long it is held
  script += "at 10\naxis LEFTX 32767\nat 11\naxis LEFTX 16383\n";    // 3; under half way is not a push
  script += ScriptPadPress(12, "DPRIGHT") + ScriptPadPress(14, "DPRIGHT");              // 9, then round to 1
  script += ScriptPadPress(16, "DPLEFT") + ScriptPadPress(18, "DPLEFT");                // 9, 3
  script += ScriptPadPress(20, "Y") + ScriptPadPress(22, "A") + ScriptPadPress(24, "X") + ScriptPadPress(30, "BACK");
  script += ScriptPadPress(33, "DPRIGHT") + ScriptPadPress(35, "A");
  for (int frame : {3, 4, 6, 8, 10, 12, 14, 16, 18, 22, 24, 31, 33, 35, 36}) script += Dump(frame);
  script += "close 36\n";
  const ReplayRun run = RunReplay("game", script, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;

  EXPECT_EQ(ReadJsonFile(dir, "d3.json")["scene"], 2) << "START passed the title";
  const std::vector<std::pair<int, int>> cursor = {{4, 1}, {6, 2}, {8, 2}, {10, 3}, {12, 9}, {14, 1}, {16, 9}, {18, 3}};
  for (const auto& [frame, highlighted] : cursor) {
    EXPECT_EQ(ReadJsonFile(dir, "d" + std::to_string(frame) + ".json")["selectCursor"], highlighted) << "frame " << frame;
  }
  const std::vector<json> boxes = EventsOfType(run, "messagebox");
  ASSERT_GE(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["frame"], 20) << "Y saved as F3 does";
  EXPECT_EQ(boxes[0]["caption"], "セーブ");

  EXPECT_EQ(ReadJsonFile(dir, "d22.json")["scene"], -3);
  EXPECT_EQ(ReadJsonFile(dir, "d24.json")["shots"], 9);
  const json back = ReadJsonFile(dir, "d31.json");
  EXPECT_EQ(back["scene"], 2) << "BACK returned to the select";
  EXPECT_EQ(back["selectCursor"], 3);
  EXPECT_EQ(CountEvents(run.events, "music", "name", "onngaku01.mid"), 2) << "the select's music starts again after BACK";

  EXPECT_EQ(ReadJsonFile(dir, "d33.json")["selectCursor"], 9);
  EXPECT_EQ(ReadJsonFile(dir, "d35.json")["scene"], -8) << "the name prompt comes next";
  EXPECT_EQ(ReadJsonFile(dir, "d36.json")["scene"], -9) << "the editor stage, its name typed in the prompt";
  const std::vector<json> inputs = EventsOfType(run, "input");
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0]["frame"], 36);
}

// In keyboard mode the D-pad held moves the paddle; pulled out mid-press, the pad holds nothing: the paddle
// stops, and a BACK held when it went is not part of a BACK and START pair when START is pressed later.
TEST(PadEndToEnd, APadPulledOutInTheMiddleOfAHeldButtonLeavesNothingHeld) {
  const std::string dir = MakeWorkDir(true, true);
  WriteBytes(dir + "/" + kSaveName, SaveBytes(10, 1, 1));
  std::string script = kQuietStart + "rand 0\npad attach\n";
  script += ScriptPadPress(2, "A") + ScriptPadPress(4, "A") + ScriptPadPress(6, "A");  // title; the highlight shown; stage 1
  script += "at 10\npad DPRIGHT down\nat 15\npad detach\nat 21\npad attach\n";
  script += "at 30\npad BACK down\nat 31\npad detach\nat 32\npad attach\nat 33\npad START down\n";
  for (int frame : {5, 6, 14, 20, 25, 31, 40}) script += Dump(frame);
  script += "close 40\n";
  const ReplayRun run = RunReplay("game", script, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;

  EXPECT_EQ(ReadJsonFile(dir, "d5.json")["scene"], 2) << "the first A on the select only shows the highlight";
  EXPECT_EQ(ReadJsonFile(dir, "d6.json")["scene"], -1);
  EXPECT_EQ(ReadJsonFile(dir, "d14.json")["paddleX"], 100 + 5 * 6);
  EXPECT_EQ(ReadJsonFile(dir, "d20.json")["paddleX"], 130);
  EXPECT_EQ(ReadJsonFile(dir, "d25.json")["paddleX"], 130) << "plugged in again, nothing is held";
  EXPECT_EQ(ReadJsonFile(dir, "d31.json")["scene"], 2) << "BACK left the stage";
  EXPECT_EQ(ReadJsonFile(dir, "d40.json")["frame"], 40) << "START alone after the pull did not quit";
  EXPECT_EQ(run.events.back()["frame"], 40);
}

// A game over takes the highlighted stage away: the highlight drops to the highest stage still open.
TEST(PadEndToEnd, AHighlightedStageLockedByAGameOverHandsTheHighlightDown) {
  const std::string dir = MakeWorkDir(true, true);
  WriteBytes(dir + "/" + kSaveName, SaveBytes(0, 2, 0));
  std::string script = kQuietStart + "rand 0\npad attach\n";
  script += ScriptPadPress(2, "A") + ScriptPadPress(4, "DPRIGHT") + ScriptPadPress(6, "DPRIGHT") + ScriptPadPress(8, "A");
  script += Dump(8) + Dump(12) + "close 12\n";
  const ReplayRun run = RunReplay("game", script, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const json started = ReadJsonFile(dir, "d8.json");
  EXPECT_EQ(started["scene"], -2);
  EXPECT_EQ(started["selectCursor"], 2);
  const json after = ReadJsonFile(dir, "d12.json");
  EXPECT_EQ(after["scene"], 2) << "no shot left: the game is over at once";
  EXPECT_EQ(after["unlocked"], 1);
  EXPECT_EQ(after["selectCursor"], 1);
}

}  // namespace
