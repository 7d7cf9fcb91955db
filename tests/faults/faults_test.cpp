// Disk faults met by both programs: what they tell the player, how they end, and that no file is left broken.
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/stage_file.h"
#include "tests/support/replay_harness.h"

namespace fs = std::filesystem;

namespace {

const std::string kSave = "セーブデータ.pack";
const std::string kStages = "エディタデータ";
const char* const kSaveOpenError = "セーブデータが開けません。データを初期化します。";
const char* const kGameStageError =
    "データが開けません。ファイル名の入力を誤ったか、ファイルが存在しません。ステージ選択画面にもどります。";
const char* const kEditorOpenError = "データが開けません。ファイル名の入力を誤った可能性があるか、ファイルが存在しません。";
const char* const kEditorSaveError =
    "データのファイル名が見つからないため、データが書き込めません。一度新規作成をしてください。";
const char* const kTwentyKanji = "東西南北春夏秋冬上下左右前後天地山川海空";  // 20 characters, 40 Shift-JIS bytes

const std::vector<unsigned char> kOldSave = {7, 0, 0, 0, 3, 0, 0, 0, 0x2c, 1, 0, 0, 1, 0, 0, 0};

// Title -> select, a dump at frame 10, then F3 at frame 20.
std::string GameSaveScript(const std::string& dumpPath = "before.json") {
  return "key RETURN down\nat 3\nkey RETURN up\nat 20\nkey F3 down\nat 21\nkey F3 up\ndump 10 " + dumpPath +
         "\nclose 40\n";
}

// A toolbar press of one frame.
std::string Toolbar(int frame, int x) { return ScriptClick(frame, x, 10); }
constexpr int kNewX = 26, kSaveX = 100, kOpenX = 175;

std::vector<unsigned char> StageBytes(int code) {
  EditorStageFile stage;
  for (int i = 0; i < kGridCells; ++i) stage.cells[i] = i % 5 == 0 ? code : -1;
  stage.ballSpeed = 3;
  stage.paddleIndex = 5;
  std::vector<unsigned char> bytes(kStageFileBytes);
  EncodeStageFile(stage, bytes.data());
  return bytes;
}

// Every name in a folder, so a test can see that a failure made or left nothing.
std::set<std::string> Listing(const std::string& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) names.insert(e.path().filename().string());
  return names;
}

// ---- Mounts: a private namespace, so nothing the tests mount is seen outside this process --------------

bool EnterPrivateMounts(std::string& why) {
  if (unshare(CLONE_NEWNS) != 0) {
    why = std::string("no private mount namespace: ") + std::strerror(errno);
    return false;
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    why = std::string("cannot make the mounts private: ") + std::strerror(errno);
    return false;
  }
  return true;
}

// The harness keeps its script and the runner's output in the working folder; on a folder that cannot be
// written they live beside it behind links made while it still could be, and the events log goes there too.
struct SideFiles {
  std::string dir;
  std::string events;
};

SideFiles LinkSideFiles(const std::string& work) {
  SideFiles side{work + "-side", work + "-side/events.jsonl"};
  fs::create_directories(side.dir);
  std::ofstream(side.dir + "/script.txt").flush();
  std::ofstream(side.dir + "/output.txt").flush();
  fs::create_symlink(side.dir + "/script.txt", work + "/script.txt");
  fs::create_symlink(side.dir + "/output.txt", work + "/output.txt");
  return side;
}

// A tmpfs of `kb` kilobytes over the folder, holding the assets link and the stage folder.
bool MountTmpfs(const std::string& dir, int kb) {
  const std::string options = "size=" + std::to_string(kb) + "k";
  return mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// Fills the file system holding `dir` to the last block; true when a further one-byte write then fails.
bool FillUp(const std::string& dir) {
  {
    std::ofstream filler(dir + "/filler", std::ios::binary);
    const std::vector<char> block(4096, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
  }
  {
    std::ofstream small(dir + "/filler-tail", std::ios::binary);
    while (small.put('f') && small.flush()) {
    }
  }
  std::ofstream probe(dir + "/probe", std::ios::binary);
  probe.put('p');
  probe.flush();
  const bool full = !probe;
  probe.close();
  fs::remove(dir + "/probe");
  return full;
}

void AddAssetsAndStages(const std::string& dir, bool stageFolder) {
  fs::create_directory_symlink(fs::path(NUBERA_RUN_DIR) / "イメージパック", dir + "/イメージパック");
  if (stageFolder) fs::create_directory(dir + "/" + kStages);
}

// ---- Read-only and full folders --------------------------------------------------------------------

enum class Fault { kReadOnly, kFull };

struct SaveFaultCase {
  const char* name;
  Fault fault;
  bool oldSave;  // a save file is there before the run
};

class SaveFolderFault : public ::testing::TestWithParam<SaveFaultCase> {};

// F3 on a folder that takes no new file: the game ends with 1 at once, and the old file (if any) is whole.
TEST_P(SaveFolderFault, F3EndsWithOneAndLeavesTheOldFile) {
  const SaveFaultCase& c = GetParam();
  std::string why;
  if (!EnterPrivateMounts(why)) GTEST_SKIP() << why;
  const std::string work = MakeWorkDir(false, false);
  ASSERT_TRUE(MountTmpfs(work, 256)) << std::strerror(errno);
  AddAssetsAndStages(work, true);
  if (c.oldSave) WriteBytes(work + "/" + kSave, kOldSave);
  const SideFiles side = LinkSideFiles(work);
  if (c.fault == Fault::kReadOnly) {
    ASSERT_EQ(mount(work.c_str(), work.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
    ASSERT_EQ(mount(nullptr, work.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
  } else {
    ASSERT_TRUE(FillUp(work)) << "the tmpfs did not fill";
  }
  const std::set<std::string> before = Listing(work);

  const ReplayRun run =
      RunReplay("game", GameSaveScript(side.dir + "/before.json") + "events " + side.events + "\n", work);
  const EventLog events = ReadEventLog(side.events);

  EXPECT_EQ(run.exitCode, 1) << run.output;
  std::vector<std::string> expected;
  if (!c.oldSave) expected.push_back(Box("エラー", kSaveOpenError, "error"));
  EXPECT_EQ(MessageBoxes(events), expected) << "no \"セーブ\" box after a failed save";
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().value("type", std::string()), "exit");
  EXPECT_EQ(events.back().value("frame", -1), 20) << "the game ends in the frame of F3";
  if (c.oldSave) {
    EXPECT_EQ(ReadBytes(work + "/" + kSave), kOldSave);
    EXPECT_EQ(ReadJsonFile(side.dir, "before.json").value("unlocked", 0), 3) << "the old file is still read";
  }
  EXPECT_EQ(Listing(work), before) << "a file was made or left behind";
  umount2(work.c_str(), MNT_DETACH);
  if (c.fault == Fault::kReadOnly) umount2(work.c_str(), MNT_DETACH);
}

INSTANTIATE_TEST_SUITE_P(Disk, SaveFolderFault,
                         ::testing::Values(SaveFaultCase{"read_only_no_save", Fault::kReadOnly, false},
                                           SaveFaultCase{"read_only_old_save", Fault::kReadOnly, true},
                                           SaveFaultCase{"full_no_save", Fault::kFull, false},
                                           SaveFaultCase{"full_old_save", Fault::kFull, true}),
                         [](const auto& param) { return std::string(param.param.name); });

// The editor's Save on a full stage folder: the error message, the old stage file whole, no stray file.
TEST(StageFolderFull, EditorSaveFailsAndKeepsTheOldFile) {
  std::string why;
  if (!EnterPrivateMounts(why)) GTEST_SKIP() << why;
  const std::string work = MakeWorkDir(true, true);
  const std::string stages = work + "/" + kStages;
  ASSERT_TRUE(MountTmpfs(stages, 64)) << std::strerror(errno);
  const std::vector<unsigned char> old = StageBytes(14);
  WriteBytes(stages + "/old.dat", old);
  ASSERT_TRUE(FillUp(stages));
  const std::set<std::string> before = Listing(stages);

  // Open the old file, paint a cell, Save.
  const std::string script = "text \"old\"\n" + Toolbar(5, kOpenX) + "at 10\nmouse 480 80\nbutton down\nat 11\nbutton up\n" +
                             "at 12\nmouse 60 60\nbutton down\nat 13\nbutton up\n" + Toolbar(20, kSaveX) + "close 30\n";
  const ReplayRun run = RunReplay("editor", script, work);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(MessageBoxes(run.events),
            (std::vector<std::string>{Box("開く", "データが正常に開かれました。", "information"),
                                      Box("エラー", kEditorSaveError, "error")}));
  EXPECT_EQ(ReadBytes(stages + "/old.dat"), old);
  EXPECT_EQ(Listing(stages), before);
  umount2(stages.c_str(), MNT_DETACH);
}

// ---- Missing or odd files ---------------------------------------------------------------------------

// The game's name entry: G, a name, and the message the player gets back at the select.
TEST(StageFiles, GameEntryOfAMissingFolderOrADirectoryReturnsToTheSelect) {
  struct Case {
    const char* what;
    bool stageFolder;
    bool directoryStage;
  } cases[] = {{"no stage folder", false, false}, {"stage file is a directory", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string work = MakeWorkDir(true, c.stageFolder);
    if (c.directoryStage) fs::create_directory(work + "/" + kStages + "/d.dat");
    const std::set<std::string> before = Listing(work);
    const std::string script = "text \"d\"\nkey RETURN down\nat 3\nkey RETURN up\nat 10\nkey G down\nat 11\nkey G up\n"
                               "dump 12 after.json\nclose 12\n";
    const ReplayRun run = RunReplay("game", script, work);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> boxes = MessageBoxes(run.events);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), Box("エラー", kGameStageError, "error"));
    EXPECT_EQ(ReadJsonFile(work, "after.json").value("scene", -100), 2);
    EXPECT_EQ(fs::exists(work + "/" + kStages), c.stageFolder) << "the game never makes the stage folder";
    if (c.directoryStage) {
      EXPECT_TRUE(fs::is_directory(work + "/" + kStages + "/d.dat"));
    }
    std::set<std::string> after = Listing(work);
    for (const char* own : {"script.txt", "output.txt", "events.jsonl", "after.json", "セーブデータ.pack"}) after.erase(own);
    std::set<std::string> expected = before;
    expected.erase("セーブデータ.pack");
    EXPECT_EQ(after, expected);
  }
}

// The editor: New then Save, and Open, against a missing folder or a directory where the file should be.
TEST(StageFiles, EditorSaveAndOpenOfAMissingFolderOrADirectory) {
  struct Case {
    const char* what;
    bool stageFolder;
  } cases[] = {{"no stage folder", false}, {"stage file is a directory", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string work = MakeWorkDir(true, c.stageFolder);
    if (c.stageFolder) fs::create_directory(work + "/" + kStages + "/d.dat");
    const std::string script = "text \"d\"\ntext \"d\"\n" + Toolbar(5, kNewX) + Toolbar(10, kSaveX) + Toolbar(15, kOpenX) +
                               "dump 20 after.json\nclose 20\n";
    const ReplayRun run = RunReplay("editor", script, work);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(MessageBoxes(run.events), (std::vector<std::string>{Box("エラー", kEditorSaveError, "error"),
                                                                  Box("エラー", kEditorOpenError, "error")}));
    EXPECT_EQ(ReadJsonFile(work, "after.json").value("fileName", std::string()), "d.dat");
    EXPECT_EQ(fs::exists(work + "/" + kStages), c.stageFolder) << "the editor never makes the stage folder";
    if (c.stageFolder) {
      EXPECT_TRUE(fs::is_directory(work + "/" + kStages + "/d.dat"));
      EXPECT_EQ(Listing(work + "/" + kStages), (std::set<std::string>{"d.dat"}));
      EXPECT_TRUE(Listing(work + "/" + kStages + "/d.dat").empty());
    }
  }
}

// A save file that is a directory cannot be read or replaced: the start-up message, then F3 ends with 1.
TEST(SaveFile, ADirectoryIsReportedAndNeverReplaced) {
  const std::string work = MakeWorkDir(true, true);
  fs::create_directory(work + "/" + kSave);
  const ReplayRun run = RunReplay("game", GameSaveScript(), work);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_EQ(MessageBoxes(run.events), (std::vector<std::string>{Box("エラー", kSaveOpenError, "error")}));
  EXPECT_TRUE(fs::is_directory(work + "/" + kSave));
  std::set<std::string> names = Listing(work);
  for (const std::string& n : names) EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;
}

// A link to nowhere reads as no file: the start-up message; the fresh record then takes the link's place
// (the link's target is not made), and F3 saves normally.
TEST(SaveFile, ADanglingLinkIsReplacedByAFreshFile) {
  const std::string work = MakeWorkDir(true, true);
  const std::string target = work + "/missing-target";
  fs::create_symlink(target, work + "/" + kSave);
  const ReplayRun run = RunReplay("game", GameSaveScript(), work);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(MessageBoxes(run.events),
            (std::vector<std::string>{Box("エラー", kSaveOpenError, "error"),
                                      Box("セーブ", "正常にセーブされました。", "information")}));
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(work + "/" + kSave)));
  EXPECT_EQ(ReadBytes(work + "/" + kSave), (std::vector<unsigned char>{10, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// ---- The longest name: 20 double-byte characters ----------------------------------------------------

// The editor saves under the whole name and opens it back; the game then plays that file.
TEST(LongName, TwentyKanjiInBothPrograms) {
  const std::string work = MakeWorkDir(true, true);
  const std::string name = kTwentyKanji;
  // New with the name, choose speed 4 and paddle 6, paint a cell, Save, then Open the same name.
  const std::string editorScript = "text \"" + name + "\"\ntext \"" + name + "\"\n" + Toolbar(5, kNewX) +
                                   "at 8\nmouse 520 320\nbutton down\nat 9\nbutton up\n" +
                                   "at 10\nmouse 606 380\nbutton down\nat 11\nbutton up\n" +
                                   "at 12\nmouse 30 30\nbutton down\nat 13\nbutton up\n" + Toolbar(15, kSaveX) +
                                   Toolbar(20, kOpenX) + "dump 25 after.json\nclose 25\n";
  const ReplayRun editor = RunReplay("editor", editorScript, work);
  EXPECT_EQ(editor.exitCode, 0) << editor.output;
  EXPECT_EQ(MessageBoxes(editor.events),
            (std::vector<std::string>{
                Box("保存", "データが、エディタデータフォルダ内に正常に保存されました。", "information"),
                Box("開く", "データが正常に開かれました。", "information")}));
  const std::string file = work + "/" + kStages + "/" + name + ".dat";
  ASSERT_TRUE(fs::is_regular_file(file)) << Listing(work + "/" + kStages).size() << " files in the stage folder";
  const std::vector<unsigned char> bytes = ReadBytes(file);
  ASSERT_EQ(bytes.size(), static_cast<std::size_t>(kStageFileBytes));
  EXPECT_EQ(bytes[1444], 4);
  EXPECT_EQ(bytes[1448], 6);
  EXPECT_EQ(ReadJsonFile(work, "after.json").value("fileName", std::string()), name + ".dat");
  EXPECT_EQ(Listing(work + "/" + kStages), (std::set<std::string>{name + ".dat"}));

  // A 21st character does not fit the entry's 40 bytes: the game cuts it and opens the same file.
  const std::string gameScript = "text \"" + name + "星\"\nkey RETURN down\nat 3\nkey RETURN up\nat 10\nkey G down\n"
                                 "at 11\nkey G up\ndump 12 game.json\nclose 12\n";
  const ReplayRun game = RunReplay("game", gameScript, work);
  EXPECT_EQ(game.exitCode, 0) << game.output;
  const std::vector<nlohmann::json> inputs = EventsOfType(game, "input");
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].value("text", std::string()), name) << "the entry keeps 40 bytes";
  const std::vector<std::string> boxes = MessageBoxes(game.events);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), Box("開く", "正常にデータが開きました。", "information"));
  const nlohmann::json dump = ReadJsonFile(work, "game.json");
  EXPECT_EQ(dump.value("scene", 0), -9);
  EXPECT_EQ(dump["editorStage"].value("ballSpeed", 0), 4);
  EXPECT_EQ(dump["editorStage"].value("paddleIndex", 0), 6);
  EXPECT_EQ(ReadBytes(file), bytes) << "the game never writes a stage file";
}

}  // namespace
