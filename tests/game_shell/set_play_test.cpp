// Stage sets in the game, end to end through nubera-replay: a set played to its end with its progress kept,
// a damaged progress file left as it was, and a set made in the editor played in the game.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/stage_set.h"
#include "game/game.h"
#include "tests/game_shell/shell_fixture.h"
#include "tests/support/events.h"
#include "tests/support/replay_harness.h"

namespace {

namespace fs = std::filesystem;

// The one plain block a ball fired with Z from the paddle's start (mouse mode, pointer at the left) meets
// first: column 1, row 15. Breaking it clears the stage.
constexpr int kBlockColumn = 1, kBlockRow = 15;

EditorStageFile OneBlockStage(int solidColumn) {
  EditorStageFile record;
  SetAllCellsEmpty(record);
  record.cells[StageFileIndex(kBlockColumn, kBlockRow)] = 0;
  record.cells[StageFileIndex(solidColumn, 1)] = kTileSolidFirst;  // needs no breaking; tells stages apart
  record.ballSpeed = 1;
  record.paddleIndex = 0;
  return record;
}

std::vector<unsigned char> SetBytes(int stages) {
  StageSet set;
  ClearStageSet(set);
  std::snprintf(set.title, sizeof set.title, "ふたつ");
  std::snprintf(set.author, sizeof set.author, "テスト");
  set.count = stages;
  for (int i = 0; i < stages; ++i) {
    std::snprintf(set.stages[i].name, sizeof set.stages[i].name, "s%d", i + 1);
    set.stages[i].record = OneBlockStage(3 + i);
  }
  std::vector<unsigned char> bytes(kSetFileMaxBytes);
  bytes.resize(EncodeStageSet(set, bytes.data(), bytes.size()));
  return bytes;
}

// Title, S, Return on the first set; Z every 40 frames (firing costs nothing in a set); a dump every 20
// frames up to `last`.
std::string PlaySetScript(int last) {
  std::string script = ScriptKeyPress(2, "RETURN") + ScriptKeyPress(10, "S") + ScriptKeyPress(20, "RETURN");
  for (int f = 60; f < last; f += 40) script += ScriptKeyPress(f, "Z");
  for (int f = 20; f <= last; f += 20) script += "dump " + std::to_string(f) + " d" + std::to_string(f) + ".json\n";
  return script + "close " + std::to_string(last) + "\n";
}

struct SetRunView {
  std::vector<int> stagesSeen;  // the set's stage index at each dump in scene -11, repeats dropped
  bool rollSeen = false;
  nlohmann::json last;
};

SetRunView ViewRun(const std::string& dir, int last) {
  SetRunView view;
  for (int f = 20; f <= last; f += 20) {
    const nlohmann::json d = ReadJsonFile(dir, "d" + std::to_string(f) + ".json");
    if (d["scene"] == game::kSceneSetStage) {
      const int stage = d["set"]["stage"];
      if (view.stagesSeen.empty() || view.stagesSeen.back() != stage) view.stagesSeen.push_back(stage);
    }
    if (d["scene"] == game::kSceneSetRoll) view.rollSeen = true;
    view.last = d;
  }
  return view;
}

game::SetProgress ReadProgressFile(const std::string& dir) {
  const std::vector<unsigned char> bytes = ReadBytes(dir + "/" + game::kSetProgressFileName);
  game::SetProgress progress{};
  EXPECT_TRUE(game::DecodeSetProgress(bytes.data(), bytes.size(), progress)) << "the progress file reads back";
  return progress;
}

constexpr int kTwoStageFrames = 1800;

TEST(SetPlay, TwoStageSetPlaysToItsRollAndKeepsProgress) {
  const std::string dir = MakeWorkDir();
  WriteBytes(dir + "/エディタデータ/two.set", SetBytes(2));
  const ReplayRun run = RunReplay("game", PlaySetScript(kTwoStageFrames), dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const SetRunView view = ViewRun(dir, kTwoStageFrames);
  EXPECT_EQ(view.stagesSeen, (std::vector<int>{0, 1}));
  EXPECT_TRUE(view.rollSeen);
  const nlohmann::json& d = view.last;
  EXPECT_EQ(d["scene"], game::kSceneSetList) << "the roll ends on the set list";
  EXPECT_EQ(d["set"]["file"], "two");
  const int runScore = d["set"]["runScore"];
  EXPECT_GT(runScore, 0);
  EXPECT_EQ(d["set"]["list"][0]["cleared"], 2);
  EXPECT_EQ(d["set"]["list"][0]["best"], runScore);
  EXPECT_EQ(d["unlocked"], 1) << "the built-in stages' progress is not the set's";
  EXPECT_EQ(d["shots"], 10) << "a set spends no shots";

  const game::SetProgress progress = ReadProgressFile(dir);
  ASSERT_EQ(progress.count, 1);
  EXPECT_STREQ(progress.entries[0].name, "two");
  EXPECT_EQ(progress.entries[0].cleared, 2);
  EXPECT_EQ(progress.entries[0].best, runScore);

  // The next start reads it back: the list shows the set as cleared before anything is played.
  const ReplayRun again = RunReplay(
      "game", ScriptKeyPress(2, "RETURN") + ScriptKeyPress(10, "S") + "dump 30 list.json\nclose 30\n", dir);
  ASSERT_EQ(again.exitCode, 0) << again.output;
  const nlohmann::json list = ReadJsonFile(dir, "list.json");
  EXPECT_EQ(list["scene"], game::kSceneSetList);
  EXPECT_EQ(list["set"]["list"][0]["cleared"], 2);
  EXPECT_EQ(list["set"]["list"][0]["best"], runScore);
}

// A progress file that is there but cannot be trusted or read is never written over; the run says so once.
TEST(SetPlay, ProgressFileThatCannotBeReadIsNotOverwritten) {
  struct Case {
    const char* name;
    bool folder;
    std::vector<unsigned char> bytes;
  };
  std::vector<unsigned char> flipped;
  {
    game::SetProgress progress{};
    progress.count = 1;
    std::snprintf(progress.entries[0].name, sizeof progress.entries[0].name, "two");
    progress.entries[0].cleared = 1;
    flipped.resize(game::kSetProgressMaxBytes);
    flipped.resize(game::EncodeSetProgress(progress, flipped.data(), flipped.size()));
    flipped[20] ^= 1;
  }
  const Case cases[] = {
      {"damaged checksum", false, flipped},
      {"not this format", false, {'h', 'e', 'l', 'l', 'o'}},
      {"a folder in its place", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = MakeWorkDir();
    WriteBytes(dir + "/エディタデータ/two.set", SetBytes(2));
    const std::string path = dir + "/" + game::kSetProgressFileName;
    if (c.folder) {
      fs::create_directory(path);
    } else {
      WriteBytes(path, c.bytes);
    }
    const ReplayRun run = RunReplay("game", PlaySetScript(kTwoStageFrames), dir);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(CountEvents(run.events, "messagebox", "text",
                          "ステージセットの記録が読めません。この記録のファイルは、直すか消すまで書きかえません。"),
              1);
    const SetRunView view = ViewRun(dir, kTwoStageFrames);
    EXPECT_EQ(view.stagesSeen, (std::vector<int>{0, 1})) << "the set still plays";
    EXPECT_EQ(view.last["set"]["progressLocked"], 1);
    EXPECT_EQ(view.last["set"]["list"][0]["cleared"], 2) << "kept for the run";
    if (c.folder) {
      EXPECT_TRUE(fs::is_directory(path));
    } else {
      EXPECT_EQ(ReadBytes(path), c.bytes);
    }
    int leftovers = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().filename().string().find(".tmp") != std::string::npos) ++leftovers;
    }
    EXPECT_EQ(leftovers, 0);
  }
}

// Sets the game cannot trust are not listed but counted; an empty folder says there is none.
TEST(SetPlay, ListShowsTrustedSetsOnly) {
  const std::string dir = MakeWorkDir();
  std::vector<unsigned char> damaged = SetBytes(1);
  damaged[kSetHeaderBytes + kSetTextBytes + 4] ^= 0x40;
  WriteBytes(dir + "/エディタデータ/bad.set", damaged);
  WriteBytes(dir + "/エディタデータ/good.set", SetBytes(3));
  const std::string script = ScriptKeyPress(2, "RETURN") + ScriptKeyPress(10, "S") + ScriptKeyPress(20, "DOWN") +
                             "dump 30 list.json\nshot 60 list.png\n" + ScriptKeyPress(61, "SPACE") +
                             "dump 63 back.json\nclose 63\n";
  const ReplayRun run = RunReplay("game", script, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const nlohmann::json list = ReadJsonFile(dir, "list.json");
  ASSERT_EQ(list["set"]["list"].size(), 1u);
  EXPECT_EQ(list["set"]["list"][0]["file"], "good");
  EXPECT_EQ(list["set"]["list"][0]["stages"], 3);
  EXPECT_EQ(list["set"]["cursor"], 0) << "Down stops at the last set";
  EXPECT_EQ(ReadJsonFile(dir, "back.json")["scene"], game::kSceneSelect);
}

// The pad alone: RB on the select opens the list, B goes back, A plays the highlighted set.
TEST(SetPlay, PadOpensLeavesAndStartsTheList) {
  const std::string dir = MakeWorkDir();
  WriteBytes(dir + "/エディタデータ/two.set", SetBytes(2));
  const std::string script = "at 0\npad attach\n" + ScriptPadPress(2, "A") + ScriptPadPress(6, "RIGHTSHOULDER") +
                             "dump 8 list.json\n" + ScriptPadPress(10, "B") + "dump 12 back.json\n" +
                             ScriptPadPress(14, "RIGHTSHOULDER") + ScriptPadPress(18, "A") +
                             "dump 30 play.json\nclose 30\n";
  const ReplayRun run = RunReplay("game", script, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ReadJsonFile(dir, "list.json")["scene"], game::kSceneSetList);
  EXPECT_EQ(ReadJsonFile(dir, "back.json")["scene"], game::kSceneSelect);
  const nlohmann::json play = ReadJsonFile(dir, "play.json");
  EXPECT_EQ(play["scene"], game::kSceneSetStage);
  EXPECT_EQ(play["set"]["file"], "two");
  EXPECT_EQ(play["set"]["stage"], 0);
}

// The hooks of a set's stage, called as the play field calls them: a clear goes on or ends in the roll and
// records progress; Space in the frame of a clear or a game over leaves for the set list with nothing counted
// and the built-in stages' progress untouched.
class SetHooksTest : public ShellTest {};

TEST_F(SetHooksTest, ClearSpaceAndGameOverOnASetStage) {
  struct Case {
    const char* name;
    int stage;       // the index being played (of 2)
    bool space;      // Space in the same frame, first
    bool clear;      // else a game over
    std::int32_t scene;
    std::int32_t cleared;  // in the progress afterwards (-1: no entry)
  };
  const Case cases[] = {
      {"first stage cleared: the next follows", 0, false, true, game::kSceneSetNext, 1},
      {"last stage cleared: the roll", 1, false, true, game::kSceneSetRoll, 2},
      {"Space then the clear's end: the set list, uncounted", 0, true, true, game::kSceneSetList, -1},
      {"game over: the set list", 1, false, false, game::kSceneSetList, -1},
      {"Space then a game over: the set list", 1, true, false, game::kSceneSetList, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game::ResetGameState();
    game::g_assets = ShellTestAssets();
    game::g_save = {0, 3, 0, 0};
    const std::vector<unsigned char> bytes = SetBytes(2);
    ASSERT_TRUE(DecodeStageSet(bytes.data(), bytes.size(), game::g_sets.set));
    std::snprintf(game::g_sets.fileName, sizeof game::g_sets.fileName, "two");
    game::g_sets.stage = c.stage;
    game::g_shell.scene = game::kSceneSetStage;
    game::g_play.score = 40;
    play::PlayHost host = game::MakePlayHost(0, 0, 1);
    EXPECT_FALSE(host.shotsSpent);
    EXPECT_EQ(host.stageNumber, c.stage + 1);
    if (c.space) host.onSpace(host);
    if (c.clear) {
      host.onClearEnd(host);
    } else {
      host.onGameOver(host);
    }
    EXPECT_EQ(game::g_shell.scene, c.scene);
    EXPECT_EQ(game::g_save.stagesUnlocked, 3);
    const game::SetProgressEntry* entry = game::FindSetProgress("two", false);
    if (c.cleared < 0) {
      EXPECT_EQ(entry, nullptr);
    } else {
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->cleared, c.cleared);
      EXPECT_EQ(entry->best, 40);
      EXPECT_EQ(ReadProgressFile(dir_).entries[0].cleared, c.cleared);
    }
  }
}

}  // namespace

namespace {

// L during a set's roll shows its lines in the other language at once, where they stand: the roll switched
// to English is the same picture as the roll played in English from the start.
TEST(SetPlay, TheRollSwitchesLanguageWhereItStands) {
  const std::string first = MakeWorkDir();
  WriteBytes(first + "/エディタデータ/one.set", SetBytes(1));
  const int last = 900;
  const ReplayRun find = RunReplay("game", PlaySetScript(last), first);
  ASSERT_EQ(find.exitCode, 0) << find.output;
  int rollFrame = -1;
  for (int f = 20; f <= last && rollFrame < 0; f += 20) {
    if (ReadJsonFile(first, "d" + std::to_string(f) + ".json")["scene"] == game::kSceneSetRoll) rollFrame = f;
  }
  ASSERT_GT(rollFrame, 0) << "the set's roll was reached";
  const int shot = rollFrame + 60;
  std::vector<unsigned char> pictures[2];
  for (int run = 0; run < 2; ++run) {
    const std::string dir = MakeWorkDir();
    WriteBytes(dir + "/エディタデータ/one.set", SetBytes(1));
    std::string script = run == 0 ? "language en\n" : ScriptKeyPress(rollFrame + 10, "L");
    script += PlaySetScript(last);
    script.insert(script.rfind("close"), "shot " + std::to_string(shot) + " roll.png\n");
    const ReplayRun played = RunReplay("game", script, dir);
    ASSERT_EQ(played.exitCode, 0) << played.output;
    ASSERT_EQ(ReadJsonFile(dir, "d" + std::to_string(last) + ".json")["language"], "en");
    pictures[run] = ReadBytes(dir + "/roll.png");
    ASSERT_FALSE(pictures[run].empty());
  }
  EXPECT_EQ(pictures[0], pictures[1]);
}

}  // namespace
