// A stage set or stage file opened from anywhere (the programs' command line, as nubera-replay --open gives it)
// or dropped on a window (the script's `drop` line): copied into the stage folder once, asked about before a
// different file of its name is replaced, refused with one message and nothing copied when it is not ours;
// and the thumbnailer's picture of a fixture.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/stage_set.h"
#include "tests/support/events.h"
#include "tests/support/replay_harness.h"
#include "ui/ui_text.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSceneTitle = 0;
constexpr int kSceneSetList = -10;

std::vector<unsigned char> SetBytes(const char* title, int solidColumn) {
  StageSet set;
  ClearStageSet(set);
  std::snprintf(set.title, sizeof set.title, "%s", title);
  std::snprintf(set.author, sizeof set.author, "テスト");
  set.count = 2;
  for (int i = 0; i < set.count; ++i) {
    StageSetEntry& entry = set.stages[i];
    std::snprintf(entry.name, sizeof entry.name, "s%d", i + 1);
    SetAllCellsEmpty(entry.record);
    entry.record.cells[StageFileIndex(solidColumn, 1)] = kTileSolidFirst;
    entry.record.cells[StageFileIndex(1 + i, 15)] = 3;
    entry.record.cells[StageFileIndex(6, 6)] = kTileHidden;
    entry.record.ballSpeed = 1 + i;
    entry.record.paddleIndex = 2;
  }
  std::vector<unsigned char> bytes(kSetFileMaxBytes);
  bytes.resize(EncodeStageSet(set, bytes.data(), bytes.size()));
  return bytes;
}

std::vector<unsigned char> StageBytes(TileCode code, int speed) {
  EditorStageFile record;
  SetAllCellsEmpty(record);
  record.cells[StageFileIndex(4, 2)] = code;
  record.ballSpeed = speed;
  record.paddleIndex = 5;
  std::vector<unsigned char> bytes(kStageFileBytes);
  EncodeStageFile(record, bytes.data());
  return bytes;
}

std::string Ja(ui::TextId id) { return ui::TextIn(ui::FindLanguage("ja"), id); }

// A folder outside the working folder, as a file manager's Downloads would be.
std::string OutsideDir(const std::string& workDir) {
  const std::string dir = workDir + "-outside";
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::size_t StageFolderFiles(const std::string& workDir) {
  std::size_t n = 0;
  for (const auto& entry : fs::directory_iterator(workDir + "/エディタデータ")) n += entry.is_regular_file() ? 1 : 0;
  return n;
}

// A working folder with a save file, so the game starts on its title without a box of its own.
std::string GameDir() {
  const std::string dir = MakeWorkDir();
  WriteBytes(dir + "/セーブデータ.pack", LittleEndianWords({10, 1, 0, 0}));
  return dir;
}

const char* kDumpAtTwo = "dump 2 d.json\nclose 3\n";

// Opened from outside: the set joins the folder and the list opens highlighting it; opened again it is the same
// file, so nothing is asked or copied; a different set of that name is asked about, kept on いいえ and replaced
// on はい.
TEST(OpenFile, GameOpensASetFromOutsideOnceAndShowsItInTheList) {
  const std::string dir = GameDir();
  WriteBytes(dir + "/エディタデータ/aa.set", SetBytes("前からある", 3));
  const std::string outside = OutsideDir(dir);
  const std::string opened = outside + "/旅.set";
  const std::vector<unsigned char> first = SetBytes("旅のセット", 4);
  WriteBytes(opened, first);

  ReplayRun run = RunReplayWith({"--open", opened}, "game", kDumpAtTwo, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  nlohmann::json dump = ReadJsonFile(dir, "d.json");
  EXPECT_EQ(dump["scene"], kSceneSetList);
  ASSERT_EQ(dump["set"]["list"].size(), 2u) << dump["set"].dump();
  EXPECT_EQ(dump["set"]["cursor"], 1) << "the opened set is highlighted";
  EXPECT_EQ(ReadBytes(dir + "/エディタデータ/旅.set"), first);
  EXPECT_TRUE(MessageBoxes(run.events).empty());

  run = RunReplayWith({"--open", opened}, "game", kDumpAtTwo, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(EventsOfType(run, "question").empty()) << "the same file is not asked about";
  EXPECT_EQ(ReadJsonFile(dir, "d.json")["scene"], kSceneSetList);
  EXPECT_EQ(StageFolderFiles(dir), 2u);

  const std::vector<unsigned char> second = SetBytes("別の旅", 5);
  WriteBytes(opened, second);
  run = RunReplayWith({"--open", opened}, "game", std::string("answer no\n") + kDumpAtTwo, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const EventLog questions = EventsOfType(run, "question");
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_NE(questions[0]["text"].get<std::string>().find("旅"), std::string::npos);
  EXPECT_EQ(ReadBytes(dir + "/エディタデータ/旅.set"), first) << "いいえ keeps the folder's own set";
  EXPECT_EQ(ReadJsonFile(dir, "d.json")["scene"], kSceneTitle);

  run = RunReplayWith({"--open", opened}, "game", std::string("answer yes\n") + kDumpAtTwo, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ReadBytes(dir + "/エディタデータ/旅.set"), second);
  EXPECT_EQ(ReadJsonFile(dir, "d.json")["scene"], kSceneSetList);
  EXPECT_EQ(StageFolderFiles(dir), 2u);
}

// Whatever is wrong with a file, one error box says what, the game stays where it was and nothing is copied.
TEST(OpenFile, RefusedFilesSayWhyAndCopyNothing) {
  std::vector<unsigned char> damaged = SetBytes("壊れた", 3);
  damaged[30] ^= 0x40;
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    ui::TextId message;
  };
  const Case cases[] = {
      {"damaged.set", damaged, ui::TextId::kImportDamagedSet},
      {"cut.set", std::vector<unsigned char>(damaged.begin(), damaged.begin() + 300), ui::TextId::kImportDamagedSet},
      {"odd.dat", StageBytes(77, 1), ui::TextId::kImportDamagedStage},
      {"notes.txt", SetBytes("ok", 3), ui::TextId::kImportNotOurs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = GameDir();
    const std::string path = OutsideDir(dir) + "/" + c.name;
    WriteBytes(path, c.bytes);
    const ReplayRun run = RunReplayWith({"--open", path}, "game", kDumpAtTwo, dir);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(MessageBoxes(run.events),
              std::vector<std::string>{Box(Ja(ui::TextId::kCaptionError), Ja(c.message), "error")});
    EXPECT_EQ(ReadJsonFile(dir, "d.json")["scene"], kSceneTitle);
    EXPECT_EQ(StageFolderFiles(dir), 0u);
  }
}

// A set dropped on the game's title opens the list on it; a stage file dropped is copied and said so.
TEST(OpenFile, GameTakesDroppedFiles) {
  const std::string dir = GameDir();
  fs::create_directories(dir + "/incoming");
  const std::vector<unsigned char> set = SetBytes("落とした", 3);
  const std::vector<unsigned char> stage = StageBytes(5, 3);
  WriteBytes(dir + "/incoming/dropped.set", set);
  WriteBytes(dir + "/incoming/one.dat", stage);
  const ReplayRun run = RunReplay(
      "game", "at 5\ndrop \"incoming/one.dat\"\nat 8\ndrop \"incoming/dropped.set\"\ndump 7 a.json\ndump 9 b.json\nclose 10\n",
      dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ReadJsonFile(dir, "a.json")["scene"], kSceneTitle) << "a stage file leaves the scene alone";
  const nlohmann::json after = ReadJsonFile(dir, "b.json");
  EXPECT_EQ(after["scene"], kSceneSetList);
  EXPECT_EQ(after["set"]["list"][after["set"]["cursor"].get<int>()]["file"], "dropped");
  EXPECT_EQ(ReadBytes(dir + "/エディタデータ/dropped.set"), set);
  EXPECT_EQ(ReadBytes(dir + "/エディタデータ/one.dat"), stage);
  ASSERT_EQ(MessageBoxes(run.events).size(), 1u);
  EXPECT_EQ(FirstEventFrame(run.events, "messagebox", "caption", Ja(ui::TextId::kCaptionImportFile)), 5);
}

// The editor: a dropped set opens in the set panel; a dropped stage file asks about the grid's unsaved changes
// first (キャンセル: nothing copied, the grid kept), then opens as the current file.
TEST(OpenFile, EditorTakesDroppedSetsAndStages) {
  const std::string dir = MakeWorkDir();
  fs::create_directories(dir + "/incoming");
  const std::vector<unsigned char> set = SetBytes("エディタへ", 3);
  const std::vector<unsigned char> stage = StageBytes(30, 4);
  WriteBytes(dir + "/incoming/panel.set", set);
  WriteBytes(dir + "/incoming/grid.dat", stage);
  const ReplayRun cancelled =
      RunReplay("editor", ScriptClick(2, 87, 87) + "at 5\ndrop \"incoming/grid.dat\"\nanswer cancel\ndump 6 a.json\nclose 7\n", dir);
  ASSERT_EQ(cancelled.exitCode, 0) << cancelled.output;
  const nlohmann::json kept = ReadJsonFile(dir, "a.json");
  EXPECT_EQ(kept["dirty"], 1) << "キャンセル keeps the painted grid";
  EXPECT_EQ(kept["fileName"], "");
  EXPECT_FALSE(fs::exists(dir + "/エディタデータ/grid.dat")) << "nothing is copied before the question";

  const std::string script = ScriptClick(2, 87, 87) +
                             "at 5\ndrop \"incoming/grid.dat\"\nanswer no\n"
                             "dump 6 b.json\n"
                             "at 8\ndrop \"incoming/panel.set\"\n"
                             "dump 9 c.json\nclose 10\n";
  const ReplayRun run = RunReplay("editor", script, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const nlohmann::json opened = ReadJsonFile(dir, "b.json");
  EXPECT_EQ(opened["dirty"], 0);
  EXPECT_EQ(opened["fileName"], "grid.dat");
  EXPECT_EQ(opened["filePath"], "エディタデータ/grid.dat");
  EXPECT_EQ(opened["ballSpeed"], 4);
  EXPECT_EQ(opened["cells"][StageFileIndex(4, 2)], 30);
  EXPECT_EQ(ReadBytes(dir + "/エディタデータ/grid.dat"), stage);

  const nlohmann::json panel = ReadJsonFile(dir, "c.json");
  EXPECT_EQ(panel["set"]["open"], 1);
  EXPECT_EQ(panel["set"]["file"], "panel");
  EXPECT_EQ(panel["set"]["title"], "エディタへ");
  EXPECT_EQ(panel["set"]["stages"].size(), 2u);
  EXPECT_EQ(ReadBytes(dir + "/エディタデータ/panel.set"), set);
  EXPECT_EQ(EventsOfType(run, "question").size(), 1u) << "only the grid's unsaved changes are asked about";
}

// The `drop` line names a file of the working folder: anything else stops the runner with exit code 2.
TEST(OpenFile, DropLineStaysInsideTheWorkingFolder) {
  const std::string dir = GameDir();
  const std::string outside = OutsideDir(dir);
  WriteBytes(outside + "/far.set", SetBytes("遠く", 3));
  fs::create_symlink(outside + "/far.set", dir + "/link.set");
  for (const std::string& line : {"drop \"" + outside + "/far.set\"", std::string("drop \"../far.set\""),
                                 std::string("drop \"link.set\""), std::string("drop link.set"),
                                 std::string("drop \"\"")}) {
    SCOPED_TRACE(line);
    const ReplayRun run = RunReplay("game", line + "\nclose 3\n", dir);
    EXPECT_EQ(run.exitCode, 2) << run.output;
  }
  EXPECT_EQ(StageFolderFiles(dir), 0u);
}

// The thumbnailer draws a fixture set's first stage exactly as the golden picture, at the asked size; a file
// that is not ours, a damaged one or a bad size makes no picture.
TEST(Thumbnailer, FixtureMatchesGoldenAndHostileFilesMakeNothing) {
  const std::string dir = MakeWorkDir(false, false);
  WriteBytes(dir + "/fixture.set", SetBytes("サムネイル", 4));
  auto run = [](const std::vector<std::string>& args) {
    std::string command = NUBERA_THUMBNAILER_BIN;
    for (const std::string& a : args) command += " '" + a + "'";
    const int status = std::system((command + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  ASSERT_EQ(run({"-s", "128", dir + "/fixture.set", dir + "/thumb.png"}), 0);
  const std::vector<unsigned char> golden = ReadBytes(std::string(NUBERA_GOLDEN_DIR) + "/fixture-128.png");
  ASSERT_FALSE(golden.empty()) << "no golden picture";
  EXPECT_EQ(ReadBytes(dir + "/thumb.png"), golden) << "see " << dir << "/thumb.png";

  std::vector<unsigned char> damaged = SetBytes("サムネイル", 4);
  damaged[100] ^= 1;
  WriteBytes(dir + "/damaged.set", damaged);
  WriteBytes(dir + "/short.dat", std::vector<unsigned char>(10, 0));
  EXPECT_EQ(run({dir + "/damaged.set", dir + "/no1.png"}), 1);
  EXPECT_EQ(run({dir + "/short.dat", dir + "/no2.png"}), 1);
  EXPECT_EQ(run({"-s", "8", dir + "/fixture.set", dir + "/no3.png"}), 2);
  EXPECT_EQ(run({"-s", "2000", dir + "/fixture.set", dir + "/no4.png"}), 2);
  for (const char* name : {"/no1.png", "/no2.png", "/no3.png", "/no4.png"}) EXPECT_FALSE(fs::exists(dir + name));
  // A stage file of its exact size is drawn too.
  WriteBytes(dir + "/stage.dat", StageBytes(13, 2));
  EXPECT_EQ(run({"-s", "64", dir + "/stage.dat", dir + "/stage.png"}), 0);
  EXPECT_TRUE(fs::exists(dir + "/stage.png"));
}

}  // namespace
