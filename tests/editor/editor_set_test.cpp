// The editor's set panel end to end through nubera-replay: gathering, ordering, renaming, removing and
// exporting stages; playing a whole set; and a set made from an empty editor played to its end in the game.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/stage_set.h"
#include "tests/support/events.h"
#include "tests/support/replay_harness.h"

namespace {

namespace fs = std::filesystem;

// Input lines frame after frame: each action takes the frames it needs and the next starts after them.
struct Script {
  std::string text;
  int frame = 2;

  Script& Key(const char* key) {
    text += ScriptKeyPress(frame, key);
    frame += 3;
    return *this;
  }
  Script& With(const char* modifier, const char* key) {
    text += "at " + std::to_string(frame) + "\nkey " + modifier + " down\nkey " + key + " down\nat " +
            std::to_string(frame + 1) + "\nkey " + key + " up\nkey " + modifier + " up\n";
    frame += 3;
    return *this;
  }
  Script& Click(int x, int y) {
    text += ScriptClick(frame, x, y);
    frame += 3;
    return *this;
  }
  Script& Line(const std::string& line) {
    text += line + "\n";
    return *this;
  }
  Script& Dump(const std::string& name) { return Line("dump " + std::to_string(frame - 1) + " " + name); }
  Script& Wait(int frames) {
    frame += frames;
    return *this;
  }
  std::string Close() { return text + "close " + std::to_string(frame) + "\n"; }
};

EditorStageFile StageWithSpeed(int speed) {
  EditorStageFile record;
  SetAllCellsEmpty(record);
  record.cells[StageFileIndex(speed, 2)] = speed;
  record.ballSpeed = speed;
  record.paddleIndex = speed + 1;
  return record;
}

void PutStage(const std::string& dir, const std::string& name, const EditorStageFile& record) {
  std::vector<unsigned char> bytes(kStageFileBytes);
  EncodeStageFile(record, bytes.data());
  WriteBytes(dir + "/エディタデータ/" + name + ".dat", bytes);
}

StageSet ReadSet(const std::string& dir, const std::string& name) {
  StageSet set;
  ClearStageSet(set);
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  char path[256];
  EXPECT_TRUE(MakeSetPath(name.c_str(), path, sizeof path));
  EXPECT_EQ(ReadStageSetFile(path, set), SetReadResult::kRead) << name;
  fs::current_path(old);
  return set;
}

std::vector<std::string> StageNames(const nlohmann::json& dump) {
  std::vector<std::string> names;
  for (const auto& stage : dump["set"]["stages"]) names.push_back(stage["name"]);
  return names;
}

TEST(EditorSet, GathersOrdersRenamesRemovesAndExports) {
  const std::string dir = MakeWorkDir();
  PutStage(dir, "s1", StageWithSpeed(1));
  PutStage(dir, "s2", StageWithSpeed(2));
  PutStage(dir, "s3", StageWithSpeed(3));
  Script s;
  s.Key("F6").Key("A").Key("A").Key("A").Key("A").Dump("added.json");
  s.Key("UP").With("LSHIFT", "UP").Dump("moved.json");
  s.Key("R").Dump("renamed.json");
  s.Key("D").Dump("kept.json");
  s.Key("D").Dump("removed.json");
  s.Key("T").Key("W").Key("E").Dump("exported.json");
  s.Key("E").Dump("declined.json");
  s.Key("F6").Dump("closed.json");
  // Answers in the order the prompts and questions come.
  s.Line("text \"s1\"").Line("text \"s2\"").Line("text \"s3\"").Line("text \"nosuch\"");
  s.Line("text \"二番目\"").Line("text \"みじかいセット\"").Line("text \"わたし\"").Line("text \"out\"");
  s.Line("text \"out\"");
  s.Line("answer no").Line("answer yes").Line("answer no");
  const ReplayRun run = RunReplay("editor", s.Close(), dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;

  EXPECT_EQ(StageNames(ReadJsonFile(dir, "added.json")), (std::vector<std::string>{"s1", "s2", "s3"}))
      << "a name with no stage file adds nothing";
  EXPECT_EQ(CountEvents(run.events, "messagebox", "caption", "エラー"), 1);
  const nlohmann::json moved = ReadJsonFile(dir, "moved.json");
  EXPECT_EQ(StageNames(moved), (std::vector<std::string>{"s2", "s1", "s3"}));
  EXPECT_EQ(moved["set"]["cursor"], 0) << "the highlight moves with the stage";
  EXPECT_EQ(StageNames(ReadJsonFile(dir, "renamed.json")), (std::vector<std::string>{"二番目", "s1", "s3"}));
  EXPECT_EQ(StageNames(ReadJsonFile(dir, "kept.json")), (std::vector<std::string>{"二番目", "s1", "s3"}))
      << "いいえ keeps the stage";
  EXPECT_EQ(StageNames(ReadJsonFile(dir, "removed.json")), (std::vector<std::string>{"s1", "s3"}));
  const EventLog questions = EventsOfType(run.events, "question");
  ASSERT_EQ(questions.size(), 3u);
  EXPECT_EQ(questions[0]["caption"], "外す");
  EXPECT_EQ(questions[2]["caption"], "書き出し") << "an existing set is replaced only when asked";

  const StageSet set = ReadSet(dir, "out");
  EXPECT_STREQ(set.title, "みじかいセット");
  EXPECT_STREQ(set.author, "わたし");
  ASSERT_EQ(set.count, 2);
  EXPECT_STREQ(set.stages[0].name, "s1");
  EXPECT_STREQ(set.stages[1].name, "s3");
  const EditorStageFile three = StageWithSpeed(3);
  EXPECT_EQ(std::memcmp(&set.stages[1].record, &three, sizeof three), 0) << "the stage file's record as it was";
  EXPECT_EQ(ReadJsonFile(dir, "exported.json")["set"]["file"], "out");

  const nlohmann::json closed = ReadJsonFile(dir, "closed.json");
  EXPECT_EQ(closed["set"]["open"], 0);
  EXPECT_EQ(closed["dirty"], 0) << "the set panel never touches the stage being edited";
}

// A set with changes not exported is asked about before the editor ends: キャンセル stays, はい exports first.
// (The first Escape only closes the panel: on the screens the editor adds, Escape goes back one step.)
TEST(EditorSet, QuittingWithAnUnexportedSetAsksFirst) {
  const std::string dir = MakeWorkDir();
  PutStage(dir, "s1", StageWithSpeed(1));
  Script s;
  s.Key("F6").Key("A").Key("ESCAPE").Key("ESCAPE").Dump("stayed.json").Key("ESCAPE");
  s.Line("text \"s1\"").Line("text \"saved\"").Line("answer cancel").Line("answer yes");
  const ReplayRun run = RunReplay("editor", s.Close(), dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(StageNames(ReadJsonFile(dir, "stayed.json")), (std::vector<std::string>{"s1"}));
  EXPECT_EQ(CountEvents(run.events, "question", "text", "ステージセットの変更を書き出しますか？"), 2);
  EXPECT_EQ(ReadSet(dir, "saved").count, 1);
  EXPECT_LT(FirstEventFrame(run.events, "question", "result", "yes"), s.frame - 1) << "it ended before the close";
}

// Importing replaces the set in the panel: changes not exported are asked about, and キャンセル keeps them.
TEST(EditorSet, ImportAsksBeforeReplacingAnUnexportedSet) {
  const std::string dir = MakeWorkDir();
  PutStage(dir, "s1", StageWithSpeed(1));
  PutStage(dir, "s2", StageWithSpeed(2));
  Script s;
  s.Key("F6").Key("A").Key("E").Key("A").Key("I").Dump("kept.json").Key("I").Dump("imported.json");
  s.Line("text \"s1\"").Line("text \"one\"").Line("text \"s2\"").Line("text \"one\"");
  s.Line("answer cancel").Line("answer no");
  const ReplayRun run = RunReplay("editor", s.Close(), dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(StageNames(ReadJsonFile(dir, "kept.json")), (std::vector<std::string>{"s1", "s2"}));
  EXPECT_EQ(StageNames(ReadJsonFile(dir, "imported.json")), (std::vector<std::string>{"s1"}))
      << "いいえ drops the changes and imports";
  EXPECT_EQ(CountEvents(run.events, "question", "caption", "読み込み"), 2);
}

// F7 plays the set's stages one after another in the test play; the last one's clear hands back to the panel.
TEST(EditorSet, PlaysTheWholeSetInTheTestPlay) {
  const std::string dir = MakeWorkDir();
  EditorStageFile empty;
  SetAllCellsEmpty(empty);
  empty.ballSpeed = 1;
  empty.paddleIndex = 0;
  PutStage(dir, "e1", empty);
  empty.paddleIndex = 6;
  PutStage(dir, "e2", empty);
  Script s;
  s.Key("F6").Key("A").Key("A").Key("F7").Dump("first.json");
  s.Wait(400).Dump("second.json");
  s.Wait(400).Dump("after.json");
  s.Line("text \"e1\"").Line("text \"e2\"");
  const ReplayRun run = RunReplay("editor", s.Close(), dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const nlohmann::json first = ReadJsonFile(dir, "first.json");
  EXPECT_EQ(first["set"]["playing"], 0);
  EXPECT_FALSE(first["testPlay"].is_null());
  const nlohmann::json second = ReadJsonFile(dir, "second.json");
  EXPECT_EQ(second["set"]["playing"], 1) << "a grid with nothing to break clears, and the next stage follows";
  EXPECT_FALSE(second["testPlay"].is_null());
  const nlohmann::json after = ReadJsonFile(dir, "after.json");
  EXPECT_EQ(after["set"]["playing"], -1);
  EXPECT_TRUE(after["testPlay"].is_null());
  EXPECT_EQ(after["set"]["open"], 1);
}

// From an empty editor to a shared file of six ordered stages, and that file dropped into another folder and
// played in the game to its end.
TEST(EditorSet, SixStagesMadeInTheEditorArePlayedInTheGame) {
  const std::string dir = MakeWorkDir();
  Script s;
  const std::vector<std::string> names = {"一", "二", "三", "四", "五", "六"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    s.With("LCTRL", "N");
    // The palette's first code, a plain block, on column 1, row 15: the first thing a fired ball meets.
    s.Click(475 + 12, 75 + 12).Click(25 * 1 + 12, 25 * 15 + 12);
    // Solid blocks, which need no breaking, tell the stages apart: stage i has them on columns 3 to 3 + i.
    s.Click(475 + 25 * 3 + 12, 75 + 25 * 1 + 12);
    for (std::size_t c = 0; c <= i; ++c) s.Click(25 * static_cast<int>(3 + c) + 12, 25 + 12);
    s.With("LCTRL", "S");
  }
  s.Key("F6");
  for (std::size_t i = 0; i < names.size(); ++i) s.Key("A");
  s.Key("T").Key("W").Key("E");
  for (const std::string& n : names) s.Line("text \"" + n + "\"");
  for (const std::string& n : names) s.Line("text \"" + n + "\"");
  s.Line("text \"六つの面\"").Line("text \"デザイナー\"").Line("text \"six\"");
  const ReplayRun made = RunReplay("editor", s.Close(), dir);
  ASSERT_EQ(made.exitCode, 0) << made.output;
  const StageSet set = ReadSet(dir, "six");
  ASSERT_EQ(set.count, 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(set.stages[i].name, names[static_cast<std::size_t>(i)]);
    int solid = 0;
    for (TileCode code : set.stages[i].record.cells) solid += code == kTileSolidFirst ? 1 : 0;
    EXPECT_EQ(solid, i + 1) << "stage " << i;
  }

  const std::string game = MakeWorkDir();
  fs::copy_file(dir + "/エディタデータ/six.set", game + "/エディタデータ/six.set");
  std::string play = ScriptKeyPress(2, "RETURN") + ScriptKeyPress(10, "S") + ScriptKeyPress(20, "RETURN");
  constexpr int kLast = 4000;
  for (int f = 60; f < kLast; f += 40) play += ScriptKeyPress(f, "Z");
  play += "shot 90 playing.png\nshot 2200 roll.png\ndump " + std::to_string(kLast) + " end.json\nclose " +
          std::to_string(kLast) + "\n";
  const ReplayRun played = RunReplay("game", play, game);
  ASSERT_EQ(played.exitCode, 0) << played.output;
  const nlohmann::json end = ReadJsonFile(game, "end.json");
  EXPECT_EQ(end["scene"], -10) << "after the roll, the set list";
  EXPECT_EQ(end["set"]["stage"], 6);
  EXPECT_EQ(end["set"]["list"][0]["title"], "六つの面");
  EXPECT_EQ(end["set"]["list"][0]["cleared"], 6);
  EXPECT_EQ(CountEvents(played.events, "sound", "name", "koukaonn02.wav"), 6)
      << "each of the six stages started once";
}

// The shipped set is what its script makes in the editor, byte for byte: it was made there, not by hand.
TEST(EditorSet, ShippedSetIsWhatItsEditorScriptMakes) {
  const std::string dir = MakeWorkDir();
  const std::string folder = NUBERA_SHIPPED_SET_DIR;
  const std::vector<unsigned char> script = ReadBytes(folder + "/はじめてのセット.replay");
  const ReplayRun run = RunReplay("editor", std::string(script.begin(), script.end()), dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::vector<unsigned char> shipped = ReadBytes(folder + "/はじめてのセット.set");
  EXPECT_FALSE(shipped.empty());
  EXPECT_EQ(ReadBytes(dir + "/エディタデータ/はじめてのセット.set"), shipped);
  const StageSet set = ReadSet(dir, "はじめてのセット");
  EXPECT_EQ(set.count, 6);
}

}  // namespace
