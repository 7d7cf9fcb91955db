// The whole game through nubera-replay: start-up, the frame loop, the scene road and the save file.
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "tests/game_shell/shell_fixture.h"

namespace {

using nlohmann::json;

// From the title to the stage select: Return in frame 2, so the select runs from frame 3.
constexpr const char* kToSelect =
    "at 2\nkey RETURN down\n"
    "at 3\nkey RETURN up\n";

std::string SavePath(const std::string& dir) { return dir + "/" + game::kSaveFileName; }

TEST(GameMainEndToEnd, FirstRunInAnEmptyFolder) {
  const std::string dir = MakeWorkDir(true, true);
  const ReplayRun run = RunReplay("game",
                                  "rand 10 20 3 1 545 385 0 2 0 0 1 1 7 7 2 2 100 200 3 0 1 2 3 3\n"
                                  "dump 1 first.json\n"
                                  "at 2\nkey ESCAPE down\n",
                                  dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const auto boxes = EventsOfType(run, "messagebox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["frame"], 0);
  EXPECT_EQ(boxes[0]["caption"], "エラー");
  EXPECT_EQ(boxes[0]["text"], "セーブデータが開けません。データを初期化します。");
  EXPECT_EQ(ReadBytes(SavePath(dir)), SaveBytes(10, 1, 0, 0));

  const json first = ReadJsonFile(dir, "first.json");
  EXPECT_EQ(first["scene"], 0);
  EXPECT_EQ(first["shots"], 10);
  EXPECT_EQ(first["unlocked"], 1);
  EXPECT_EQ(first["fade"], 5);
  // The title picture starts at (0, 0) moving right and down by one pixel.
  EXPECT_EQ(first["title"], (json{{"x", 1}, {"y", 1}, {"h", 0}, {"v", 0}}));
  // Each select ball draws x, y, then its two motion codes; none moves before the select is shown.
  const int expected[6][4] = {{10, 20, 3, 1}, {545, 385, 0, 2}, {0, 0, 1, 1}, {7, 7, 2, 2}, {100, 200, 3, 0}, {1, 2, 3, 3}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(first["selectBalls"][i], (json{{"x", expected[i][0]}, {"y", expected[i][1]}, {"h", expected[i][2]},
                                             {"v", expected[i][3]}}))
        << i;
  }
  for (int y : first["rollY"]) ASSERT_EQ(y, 480);
  // The start-up sound plays in the background once the assets are loaded.
  const auto sounds = EventsOfType(run, "sound");
  ASSERT_FALSE(sounds.empty());
  EXPECT_EQ(sounds[0]["name"], "kidou.wav");
  EXPECT_EQ(sounds[0]["mode"], 1);
  EXPECT_EQ(sounds[0]["frame"], 0);
  EXPECT_EQ(run.events.back()["type"], "exit");
  EXPECT_EQ(run.events.back()["frame"], 2);
}

// An empty save file is all zero: no message, no stage but the editor stage, which is lost at once.
TEST(GameMainEndToEnd, EmptySaveFileStillPlaysTheEditorStage) {
  const std::string dir = MakeWorkDir(true, true);
  WriteBytes(SavePath(dir), {});
  WriteBytes(dir + "/エディタデータ/s.dat", StageFileBytes(NumberedStageWords(13, 2, 1)));
  const ReplayRun run = RunReplay("game",
                                  std::string(kToSelect) +
                                      "dump 3 select.json\n"
                                      "at 4\nkey A down\n"
                                      "dump 4 locked.json\n"
                                      "at 5\nkey A up\nkey G down\n"
                                      "at 6\nkey G up\n"
                                      "text \"s\"\n"
                                      "dump 7 lost.json\n"
                                      "at 8\nkey ESCAPE down\n",
                                  dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const json select = ReadJsonFile(dir, "select.json");
  EXPECT_EQ(select["unlocked"], 0);
  EXPECT_EQ(select["shots"], 0);
  EXPECT_EQ(select["controlMode"], 0);
  const json locked = ReadJsonFile(dir, "locked.json");
  EXPECT_EQ(locked["scene"], 2);
  EXPECT_EQ(locked["selectBalls"], select["selectBalls"]);
  const json lost = ReadJsonFile(dir, "lost.json");
  EXPECT_EQ(lost["scene"], 2);
  EXPECT_EQ(lost["shots"], 10);
  EXPECT_EQ(lost["unlocked"], 1);
  const auto boxes = EventsOfType(run, "messagebox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["caption"], "開く");
  EXPECT_EQ(boxes[0]["frame"], 6);
  EXPECT_EQ(CountEvents(run.events, "sound", "name", "koukaonn02.wav"), 1);  // only G started anything
  // Nothing is saved without F3.
  EXPECT_EQ(ReadBytes(SavePath(dir)).size(), 0u);
}

TEST(GameMainEndToEnd, StageOneAndBackWithSpaceRestartsTheMusic) {
  const std::string dir = MakeWorkDir(true, true);
  const ReplayRun run = RunReplay("game",
                                  std::string(kToSelect) +
                                      "at 4\nkey A down\n"
                                      "dump 4 starting.json\n"
                                      "at 5\nkey A up\n"
                                      "dump 5 stage.json\n"
                                      "at 6\nkey SPACE down\n"
                                      "at 7\nkey SPACE up\n"
                                      "dump 7 back.json\n"
                                      "at 9\nkey ESCAPE down\n",
                                  dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ReadJsonFile(dir, "starting.json")["scene"], -1);
  const json stage = ReadJsonFile(dir, "stage.json");
  EXPECT_EQ(stage["scene"], -1);
  EXPECT_EQ(stage["fade"], 5);
  const json back = ReadJsonFile(dir, "back.json");
  EXPECT_EQ(back["scene"], 2);
  EXPECT_EQ(back["musicFlag"], 1);

  // Title confirm in frame 2, select music from frame 3, the stage in frame 4, the music again in frame 7.
  std::vector<std::string> road;
  for (const json& e : run.events) {
    const std::string type = e["type"];
    if (type == "sound" || type == "stopsound" || type == "music" || type == "stopmusic")
      road.push_back(std::to_string(e["frame"].get<int>()) + " " + type + " " + e["name"].get<std::string>());
  }
  const std::vector<std::string> expected = {
      "0 sound kidou.wav",       "2 stopsound kidou.wav",   "2 sound koukaonn06.wav", "3 music onngaku01.mid",
      "4 sound koukaonn02.wav",  "4 stopmusic onngaku01.mid", "7 music onngaku01.mid",
  };
  // Sounds of the play field itself (bounces) are not part of this road.
  std::vector<std::string> shellRoad;
  for (const std::string& s : road)
    if (s.find("koukaonn01") == std::string::npos) shellRoad.push_back(s);
  EXPECT_EQ(shellRoad, expected);
  for (const json& e : EventsOfType(run, "music")) EXPECT_EQ(e["mode"], 3);
}

TEST(GameMainEndToEnd, StageKeysInOneFrame) {
  const struct {
    const char* name;
    std::vector<unsigned char> save;
    const char* keys;
    int scene;
    int starts;
  } cases[] = {
      {"locked stage key does nothing", SaveBytes(10, 1, 0, 0), "key B down\n", 2, 0},
      {"two keys start in turn, the last decides", SaveBytes(10, 3, 0, 0), "key A down\nkey C down\n", -3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = MakeWorkDir(true, true);
    WriteBytes(SavePath(dir), c.save);
    const ReplayRun run =
        RunReplay("game", std::string(kToSelect) + "at 4\n" + c.keys + "dump 5 after.json\nat 6\nkey ESCAPE down\n", dir);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ReadJsonFile(dir, "after.json")["scene"], c.scene);
    EXPECT_EQ(CountEvents(run.events, "sound", "name", "koukaonn02.wav"), c.starts);
    EXPECT_TRUE(EventsOfType(run, "messagebox").empty());
  }
}

// F3 and a stage key in one frame: the stage starts first, the frame is shown, then the file is written.
TEST(GameMainEndToEnd, F3SavesAtTheEndOfTheFrame) {
  const std::string dir = MakeWorkDir(true, true);
  WriteBytes(SavePath(dir), SaveBytes(4, 2, 300, 0));
  const ReplayRun run = RunReplay("game",
                                  std::string(kToSelect) +
                                      "at 4\nkey F2 down\nkey F3 down\n"
                                      "at 5\nkey F2 up\nkey F3 up\n"
                                      "at 6\nkey F3 down\nkey A down\n"
                                      "dump 6 saved.json\n"
                                      "at 7\nkey ESCAPE down\n",
                                  dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ReadBytes(SavePath(dir)), SaveBytes(4, 2, 300, 1));
  const auto boxes = EventsOfType(run, "messagebox");
  ASSERT_EQ(boxes.size(), 2u);
  for (const json& box : boxes) {
    EXPECT_EQ(box["caption"], "セーブ");
    EXPECT_EQ(box["text"], "正常にセーブされました。");
    EXPECT_EQ(box["icon"], "information");
  }
  EXPECT_EQ(boxes[0]["frame"], 4);
  EXPECT_EQ(boxes[1]["frame"], 6);
  const json saved = ReadJsonFile(dir, "saved.json");
  EXPECT_EQ(saved["scene"], -1);
  EXPECT_EQ(saved["saveRequest"], 0);
  // In frame 6 the stage-start sound comes before the save message.
  int soundIndex = -1, boxIndex = -1;
  for (int i = 0; i < static_cast<int>(run.events.size()); ++i) {
    const json& e = run.events[static_cast<std::size_t>(i)];
    if (e["frame"] != 6) continue;
    if (e["type"] == "sound" && e["name"] == "koukaonn02.wav") soundIndex = i;
    if (e["type"] == "messagebox") boxIndex = i;
  }
  ASSERT_GE(soundIndex, 0);
  EXPECT_LT(soundIndex, boxIndex);
}

// A save path that cannot be replaced (here a folder stands there) ends the game with exit code 1 at once.
TEST(GameMainEndToEnd, SaveThatCannotBeWrittenEndsWithCodeOne) {
  const std::string dir = MakeWorkDir(true, true);
  ASSERT_EQ(mkdir(SavePath(dir).c_str(), 0755), 0);
  const ReplayRun run = RunReplay("game",
                                  std::string(kToSelect) +
                                      "at 4\nkey F3 down\n"
                                      "at 6\nkey ESCAPE down\n",
                                  dir);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  const auto boxes = EventsOfType(run, "messagebox");
  ASSERT_EQ(boxes.size(), 1u);  // only the start-up's
  EXPECT_EQ(boxes[0]["caption"], "エラー");
  ASSERT_FALSE(run.events.empty());
  EXPECT_EQ(run.events.back()["type"], "exit");
  EXPECT_EQ(run.events.back()["code"], 1);
  EXPECT_EQ(run.events.back()["frame"], 4);
}

TEST(GameMainEndToEnd, EditorStageIsPlayedFromItsFile) {
  const std::string dir = MakeWorkDir(true, true);
  WriteBytes(SavePath(dir), SaveBytes(10, 1, 0, 0));
  // An empty field with one plain block in the file's word 1 (column 0, row 1) and one in word 40.
  std::vector<std::int32_t> words = NumberedStageWords(0, 4, 6);
  for (int i = 0; i < kGridCells; ++i) words[static_cast<std::size_t>(i)] = -1;
  words[1] = 3;
  words[40] = 5;
  WriteBytes(dir + "/エディタデータ/ステージ.dat", StageFileBytes(words));
  const ReplayRun run = RunReplay("game",
                                  std::string(kToSelect) +
                                      "at 4\nkey G down\n"
                                      "at 5\nkey G up\n"
                                      "text \"ステージ\"\n"
                                      "dump 5 loaded.json\n"
                                      "mouse 600 300\n"
                                      "at 6\nkey Z down\n"
                                      "dump 6 playing.json\n"
                                      "dump 7 moving.json\n"
                                      "at 8\nkey ESCAPE down\n",
                                  dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const json loaded = ReadJsonFile(dir, "loaded.json");
  EXPECT_EQ(loaded["scene"], -9);
  EXPECT_EQ(loaded["editorStage"], (json{{"ballSpeed", 4}, {"paddleIndex", 6}}));
  EXPECT_EQ(loaded["grid"][GridIndex(0, 1)], 3);
  EXPECT_EQ(loaded["grid"][GridIndex(1, 0)], -1);
  EXPECT_EQ(loaded["grid"][GridIndex(2, 2)], 5);  // word 40 = column 2, row 2
  // The paddle goes as far right as paddle 6 may, and the ball moves by speed 4 (4 or 5 pixels a frame).
  const json playing = ReadJsonFile(dir, "playing.json");
  EXPECT_EQ(playing["scene"], -9);
  EXPECT_EQ(playing["paddleX"], 394);
  const json moving = ReadJsonFile(dir, "moving.json");
  ASSERT_EQ(playing["balls"].size(), 1u);
  ASSERT_EQ(moving["balls"].size(), 1u);
  const int dy = moving["balls"][0]["y"].get<int>() - playing["balls"][0]["y"].get<int>();
  EXPECT_TRUE(dy == 4 || dy == 5 || dy == -4 || dy == -5) << dy;
  const auto inputs = EventsOfType(run, "input");
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0]["frame"], 5);
  EXPECT_EQ(inputs[0]["maxBytes"], 40);
  EXPECT_EQ(inputs[0]["text"], "ステージ");
}

TEST(GameMainEndToEnd, MissingStageFileReturnsToTheSelectWithItsMusic) {
  const std::string dir = MakeWorkDir(true, true);
  WriteBytes(SavePath(dir), SaveBytes(10, 1, 0, 0));
  const ReplayRun run = RunReplay("game",
                                  std::string(kToSelect) +
                                      "at 4\nkey G down\n"
                                      "at 5\nkey G up\n"
                                      "text \"nothing\"\n"
                                      "dump 5 failed.json\n"
                                      "dump 6 select.json\n"
                                      "at 7\nkey ESCAPE down\n",
                                  dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const auto boxes = EventsOfType(run, "messagebox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["caption"], "エラー");
  EXPECT_EQ(boxes[0]["text"],
            "データが開けません。ファイル名の入力を誤ったか、ファイルが存在しません。ステージ選択画面にもどります。");
  EXPECT_EQ(ReadJsonFile(dir, "failed.json")["scene"], 2);
  EXPECT_EQ(ReadJsonFile(dir, "failed.json")["musicFlag"], 0);
  EXPECT_EQ(ReadJsonFile(dir, "select.json")["scene"], 2);
  int musicInFrame6 = 0;
  for (const json& e : EventsOfType(run, "music")) musicInFrame6 += e["frame"] == 6 ? 1 : 0;
  EXPECT_EQ(musicInFrame6, 1);
}

// Escape ends the game in the first frame in which it is down, whatever the scene; a closed window too.
TEST(GameMainEndToEnd, EscapeOrACloseEndsTheLoop) {
  const struct {
    const char* name;
    const char* script;
    int lastFrame;
  } cases[] = {
      {"Escape on the title", "at 3\nkey ESCAPE down\n", 3},
      {"Escape in the frame after a failed name entry",
       "at 2\nkey RETURN down\nat 3\nkey RETURN up\nat 4\nkey G down\nat 5\nkey G up\nat 6\nkey ESCAPE down\n", 6},
      {"window closed", "close 4\n", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = MakeWorkDir(true, true);
    WriteBytes(SavePath(dir), SaveBytes(10, 1, 0, 0));
    const ReplayRun run = RunReplay("game", c.script, dir);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    ASSERT_FALSE(run.events.empty());
    EXPECT_EQ(run.events.back()["frame"], c.lastFrame);
    EXPECT_EQ(run.events.back()["code"], 0);
  }
}

// The high score follows the score at the start of every frame: a break raises the score in one frame
// and the high score in the next, and it never falls back.
TEST(GameMainEndToEnd, HighScoreFollowsTheScoreFromTheNextFrame) {
  const std::string dir = MakeWorkDir(true, true);
  WriteBytes(SavePath(dir), SaveBytes(10, 1, 0, 0));
  std::vector<std::int32_t> words = NumberedStageWords(0, 1, 0);
  for (int i = 0; i < kGridCells; ++i) words[static_cast<std::size_t>(i)] = 1;  // plain blocks everywhere
  WriteBytes(dir + "/エディタデータ/full.dat", StageFileBytes(words));
  std::string script = std::string(kToSelect) +
                       "at 4\nkey G down\n"
                       "at 5\nkey G up\n"
                       "text \"full\"\n"
                       "at 7\nkey Z down\n"
                       "at 8\nkey Z up\n"
                       "at 9\nkey SPACE down\n"
                       "at 10\nkey SPACE up\n"
                       "at 11\nkey ESCAPE down\n";
  for (int f = 6; f <= 10; ++f) script += "dump " + std::to_string(f) + " f" + std::to_string(f) + ".json\n";
  const ReplayRun run = RunReplay("game", script, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  int raisedIn = -1;
  for (int f = 6; f <= 10; ++f) {
    const json d = ReadJsonFile(dir, "f" + std::to_string(f) + ".json");
    const json before = ReadJsonFile(dir, "f" + std::to_string(f - 1 < 6 ? 6 : f - 1) + ".json");
    if (raisedIn < 0 && d["score"].get<int>() > 0) raisedIn = f;
    if (f > 6) {
      EXPECT_EQ(d["high"], std::max(before["score"].get<int>(), before["high"].get<int>())) << "frame " << f;
    }
  }
  ASSERT_GT(raisedIn, 6) << "no block was broken";
  EXPECT_EQ(ReadJsonFile(dir, "f" + std::to_string(raisedIn) + ".json")["high"], 0);
  // Back on the select the score is kept, and so is the high score it reached.
  const json last = ReadJsonFile(dir, "f10.json");
  EXPECT_EQ(last["scene"], 2);
  EXPECT_GT(last["high"].get<int>(), 0);
}

}  // namespace
