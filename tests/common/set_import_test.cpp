// Taking a set or stage file from outside into the stage folder: what is refused (and that nothing is
// copied then), what the folder already holds under the name, and the copy itself.
#include "common/set_import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

StageSet MakeSet(const char* title) {
  StageSet set;
  ClearStageSet(set);
  std::snprintf(set.title, sizeof set.title, "%s", title);
  std::snprintf(set.author, sizeof set.author, "ヌベラ");
  set.count = 2;
  for (int i = 0; i < set.count; ++i) {
    StageSetEntry& entry = set.stages[i];
    std::snprintf(entry.name, sizeof entry.name, "ステージ%d", i + 1);
    SetAllCellsEmpty(entry.record);
    entry.record.cells[StageFileIndex(3, 4)] = 5;
    entry.record.ballSpeed = 2;
    entry.record.paddleIndex = 3;
  }
  return set;
}

std::vector<std::uint8_t> SetBytes(const char* title) {
  std::vector<std::uint8_t> bytes(kSetFileMaxBytes);
  bytes.resize(EncodeStageSet(MakeSet(title), bytes.data(), bytes.size()));
  return bytes;
}

std::vector<std::uint8_t> StageBytes(int speed, TileCode code) {
  EditorStageFile record;
  SetAllCellsEmpty(record);
  record.cells[StageFileIndex(5, 5)] = code;
  record.ballSpeed = speed;
  record.paddleIndex = 1;
  std::vector<std::uint8_t> bytes(kStageFileBytes);
  EncodeStageFile(record, bytes.data());
  return bytes;
}

void Put(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> Get(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A working folder with its stage folder, and an "outside" folder beside it where the files come from.
class SetImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("nubera-import-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "work" / kStageFolder);
    fs::create_directories(root_ / "outside");
    old_ = fs::current_path();
    fs::current_path(root_ / "work");
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(root_);
  }
  fs::path Outside(const std::string& name) const { return root_ / "outside" / name; }
  static fs::path InFolder(const std::string& name) { return fs::path(kStageFolder) / name; }
  static std::size_t FolderFiles() {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(kStageFolder), fs::directory_iterator()));
  }
  fs::path root_, old_;
  ImportPlan plan_;
};

// Every refusal names its problem and copies nothing into the stage folder.
TEST_F(SetImportTest, RefusedFilesNameTheirProblemAndCopyNothing) {
  std::vector<std::uint8_t> cut = SetBytes("ok");
  cut.resize(cut.size() - 1);
  std::vector<std::uint8_t> badSum = SetBytes("ok");
  badSum[20] ^= 1;
  std::vector<std::uint8_t> longStage = StageBytes(2, 5);
  longStage.push_back(0);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    ImportProblem problem;
  };
  const Case cases[] = {
      {"notes.txt", SetBytes("ok"), ImportProblem::kNotOurs},
      {"cut.set", cut, ImportProblem::kDamagedSet},
      {"checksum.set", badSum, ImportProblem::kDamagedSet},
      {"stage-as-set.set", StageBytes(2, 5), ImportProblem::kDamagedSet},
      {"set-as-stage.dat", SetBytes("ok"), ImportProblem::kDamagedStage},
      {"long.dat", longStage, ImportProblem::kDamagedStage},
      {"short.dat", std::vector<std::uint8_t>(100, 0), ImportProblem::kDamagedStage},
      {"speed.dat", StageBytes(9, 5), ImportProblem::kDamagedStage},
      {"code.dat", StageBytes(2, 90), ImportProblem::kDamagedStage},
      {".set", SetBytes("ok"), ImportProblem::kBadName},
      {"とても長い名前のステージセットはここに入りきらない名前です.set", SetBytes("ok"), ImportProblem::kBadName},
      {"tab\tname.set", SetBytes("ok"), ImportProblem::kBadName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(Outside(c.name), c.bytes);
    EXPECT_FALSE(PlanImport(Outside(c.name).c_str(), plan_));
    EXPECT_EQ(plan_.problem, c.problem);
    EXPECT_FALSE(CarryOutImport(plan_));
  }
  EXPECT_FALSE(PlanImport(Outside("missing.set").c_str(), plan_));
  EXPECT_EQ(plan_.problem, ImportProblem::kUnreadable);
  fs::create_directories(Outside("folder.set"));
  EXPECT_FALSE(PlanImport(Outside("folder.set").c_str(), plan_));
  EXPECT_EQ(plan_.problem, ImportProblem::kUnreadable);
  EXPECT_EQ(FolderFiles(), 0u);
}

// A new file is copied byte for byte; the same file again is left alone; a different one of the same name
// is only planned as a replacement (the program asks), and carried out it replaces.
TEST_F(SetImportTest, NewSameAndDifferentFilesOfTheName) {
  const std::vector<std::uint8_t> first = SetBytes("一つ目");
  Put(Outside("旅.SET"), first);
  ASSERT_TRUE(PlanImport(Outside("旅.SET").c_str(), plan_));
  EXPECT_EQ(plan_.kind, ImportKind::kSet);
  EXPECT_STREQ(plan_.name, "旅");
  EXPECT_EQ(plan_.place, ImportPlace::kNew);
  ASSERT_TRUE(CarryOutImport(plan_));
  EXPECT_EQ(Get(InFolder("旅.set")), first);

  ASSERT_TRUE(PlanImport(Outside("旅.SET").c_str(), plan_));
  EXPECT_EQ(plan_.place, ImportPlace::kSame);
  // Nothing is written for the same file: a write would put a new file (a new inode) in its place.
  struct stat before {}, after {};
  ASSERT_EQ(stat(InFolder("旅.set").c_str(), &before), 0);
  EXPECT_TRUE(CarryOutImport(plan_));
  ASSERT_EQ(stat(InFolder("旅.set").c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);

  const std::vector<std::uint8_t> second = SetBytes("二つ目");
  Put(Outside("旅.set"), second);
  ASSERT_TRUE(PlanImport(Outside("旅.set").c_str(), plan_));
  EXPECT_EQ(plan_.place, ImportPlace::kDifferent);
  EXPECT_EQ(Get(InFolder("旅.set")), first) << "planning replaces nothing";
  ASSERT_TRUE(CarryOutImport(plan_));
  EXPECT_EQ(Get(InFolder("旅.set")), second);
  EXPECT_EQ(FolderFiles(), 1u);
}

TEST_F(SetImportTest, StageFilesAndAMissingStageFolder) {
  fs::remove_all(kStageFolder);
  const std::vector<std::uint8_t> stage = StageBytes(4, 37);
  Put(Outside("boss.dat"), stage);
  ASSERT_TRUE(PlanImport(Outside("boss.dat").c_str(), plan_));
  EXPECT_EQ(plan_.kind, ImportKind::kStage);
  EXPECT_STREQ(plan_.target, "エディタデータ/boss.dat");
  ASSERT_TRUE(CarryOutImport(plan_));
  EXPECT_EQ(Get(InFolder("boss.dat")), stage);
  // A file of the folder opened from the folder itself is the same file.
  ASSERT_TRUE(PlanImport("エディタデータ/boss.dat", plan_));
  EXPECT_EQ(plan_.place, ImportPlace::kSame);
}

// What the stage folder holds under the name but cannot be read is never replaced.
TEST_F(SetImportTest, UnreadableFileOfTheNameIsNeverReplaced) {
  fs::create_directories(InFolder("held.set"));
  Put(Outside("held.set"), SetBytes("ok"));
  EXPECT_FALSE(PlanImport(Outside("held.set").c_str(), plan_));
  EXPECT_EQ(plan_.problem, ImportProblem::kFolderFileUnreadable);
  EXPECT_TRUE(fs::is_directory(InFolder("held.set")));
}

TEST(SetImportNames, ExtensionsTheProgramsOpen) {
  EXPECT_TRUE(HasImportExtension("a.set"));
  EXPECT_TRUE(HasImportExtension("/x/y/A.Dat"));
  EXPECT_FALSE(HasImportExtension("set"));
  EXPECT_FALSE(HasImportExtension("a.sets"));
  EXPECT_FALSE(HasImportExtension("stage1"));
}

}  // namespace
