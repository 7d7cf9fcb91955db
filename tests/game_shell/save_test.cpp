// The save file: what is read from files of every shape, what is written, and failed writes.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <climits>
#include <filesystem>

#include "tests/game_shell/shell_fixture.h"

namespace {

using game::g_save;

class ShellSaveTest : public ShellTest {};

struct ReadCase {
  const char* name;
  std::vector<unsigned char> file;
  game::SaveData expected;
};

// The record as it stands after ReadSaveFile over an existing file; no message in any of these.
TEST_F(ShellSaveTest, ReadsExistingFilesOfEveryShapeWithinBounds) {
  std::vector<unsigned char> six = SaveBytes(7, 0x0A0B0003, 9, 9);
  six.resize(6);
  std::vector<unsigned char> longer = SaveBytes(3, 2, 500, 1);
  longer.insert(longer.end(), {9, 9, 9, 9, 9, 9});
  const ReadCase cases[] = {
      {"plain", SaveBytes(4, 3, 1234, 1), {4, 3, 1234, 1}},
      {"empty file reads as all zero", {}, {0, 0, 0, 0}},
      {"short file fills only the leading bytes", six, {7, 3, 0, 0}},
      {"only the first 16 bytes are read", longer, {3, 2, 500, 1}},
      {"more stages than exist honour six", SaveBytes(10, 7, 0, 0), {10, 6, 0, 0}},
      {"huge stage count", SaveBytes(10, INT_MAX, 0, 0), {10, 6, 0, 0}},
      {"negative values act as 0", SaveBytes(-1, -5, INT_MIN, -2), {0, 0, 0, 0}},
      {"unknown control mode acts as mouse", SaveBytes(10, 1, 0, 5), {10, 1, 0, 0}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetPlatform();
    g_save = {};
    WriteBytes(game::kSaveFileName, c.file);
    game::ReadSaveFile();
    EXPECT_EQ(g_save.shotsLeft, c.expected.shotsLeft);
    EXPECT_EQ(g_save.stagesUnlocked, c.expected.stagesUnlocked);
    EXPECT_EQ(g_save.highScore, c.expected.highScore);
    EXPECT_EQ(g_save.controlMode, c.expected.controlMode);
    EXPECT_TRUE(LoggedEvents("messagebox").empty());
    // Reading never rewrites the player's file.
    EXPECT_EQ(ReadBytes(game::kSaveFileName), c.file);
  }
}

TEST_F(ShellSaveTest, MissingFileIsReportedOnceAndCreatedWithStartingValues) {
  game::ReadSaveFile();
  const auto boxes = LoggedEvents("messagebox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["caption"], "エラー");
  EXPECT_EQ(boxes[0]["text"], "セーブデータが開けません。データを初期化します。");
  EXPECT_EQ(boxes[0]["icon"], "error");
  EXPECT_EQ(g_save.shotsLeft, 10);
  EXPECT_EQ(g_save.stagesUnlocked, 1);
  EXPECT_EQ(ReadBytes(game::kSaveFileName), SaveBytes(10, 1, 0, 0));
}

// A directory where the save file belongs cannot be read or replaced, whoever runs the game.
TEST_F(ShellSaveTest, UnreadableAndUncreatableFileStartsWithValuesInMemory) {
  ASSERT_EQ(mkdir(game::kSaveFileName, 0755), 0);
  game::ReadSaveFile();
  EXPECT_EQ(LoggedEvents("messagebox").size(), 1u);
  EXPECT_EQ(g_save.shotsLeft, 10);
  EXPECT_EQ(g_save.stagesUnlocked, 1);
  struct stat st;
  ASSERT_EQ(stat(game::kSaveFileName, &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(ShellSaveTest, InitKeepsHighScoreAndControlMode) {
  g_save = {0, 5, 777, 1};
  game::InitSaveFile();
  EXPECT_EQ(ReadBytes(game::kSaveFileName), SaveBytes(10, 1, 777, 1));
}

TEST_F(ShellSaveTest, EachWriteStoresSixteenLittleEndianBytesAndReports) {
  WriteBytes(game::kSaveFileName, std::vector<unsigned char>(40, 0xAB));
  g_save = {0x01020304, 6, 0x7FFFFFFF, 1};
  game::g_shell.saveRequest = 1;
  game::WriteSaveFile();
  EXPECT_EQ(ReadBytes(game::kSaveFileName),
            (std::vector<unsigned char>{4, 3, 2, 1, 6, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0}));
  EXPECT_EQ(game::g_shell.saveRequest, 0);

  g_save.highScore = -2;
  game::g_shell.saveRequest = 1;
  game::WriteSaveFile();
  EXPECT_EQ(ReadBytes(game::kSaveFileName), SaveBytes(0x01020304, 6, -2, 1));
  const auto boxes = LoggedEvents("messagebox");
  ASSERT_EQ(boxes.size(), 2u);
  for (const auto& box : boxes) {
    EXPECT_EQ(box["caption"], "セーブ");
    EXPECT_EQ(box["text"], "正常にセーブされました。");
    EXPECT_EQ(box["icon"], "information");
  }
}

// Runs WriteSaveFile in a child process (it ends the program on failure) after `makeFault` has run in the
// child; returns the child's exit code, or -1 when it did not exit normally.
int WriteSaveInChild(bool (*makeFault)(const char* dir), const char* dir) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (!makeFault(dir)) _exit(77);
    game::g_shell.saveRequest = 1;
    game::WriteSaveFile();
    _exit(game::g_shell.saveRequest == 0 ? 0 : 99);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The working folder becomes read-only in a private mount namespace: no file can be made in it, not
// even by root, while the old save file stays readable.
bool MakeFolderReadOnly(const char* dir) {
  if (unshare(CLONE_NEWNS) != 0) return false;
  if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  if (mount(dir, dir, nullptr, MS_BIND, nullptr) != 0) return false;
  if (mount(nullptr, dir, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) return false;
  return chdir(dir) == 0;
}

bool MakeSavePathADirectory(const char*) { return mkdir(game::kSaveFileName, 0755) == 0; }

TEST_F(ShellSaveTest, FailedWriteEndsWithCodeOneAndKeepsTheOldFile) {
  const std::vector<unsigned char> old = SaveBytes(3, 4, 5, 1);
  WriteBytes(game::kSaveFileName, old);
  g_save = {10, 6, 99999, 0};
  const int code = WriteSaveInChild(MakeFolderReadOnly, dir_.c_str());
  if (code == 77) GTEST_SKIP() << "this machine allows no private read-only mount";
  EXPECT_EQ(code, 1);
  EXPECT_EQ(ReadBytes(game::kSaveFileName), old);
  // Nothing half-written is left beside it.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"エディタデータ", "セーブデータ.pack"}));
}

TEST_F(ShellSaveTest, SavePathThatIsADirectoryEndsWithCodeOne) {
  EXPECT_EQ(WriteSaveInChild(MakeSavePathADirectory, dir_.c_str()), 1);
  struct stat st;
  ASSERT_EQ(stat(game::kSaveFileName, &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

}  // namespace
