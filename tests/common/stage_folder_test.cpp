// The stage folder listing: which files it lists, in which order, with which dates and records.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/stage_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kBaseSeconds = 1700000000;  // 2023-11-14 22:13:20 UTC

std::vector<std::uint8_t> RecordBytes(TileCode fill, std::int32_t speed, std::int32_t paddle) {
  EditorStageFile record;
  for (TileCode& cell : record.cells) cell = fill;
  record.ballSpeed = speed;
  record.paddleIndex = paddle;
  std::vector<std::uint8_t> bytes(kStageFileBytes);
  EncodeStageFile(record, bytes.data());
  return bytes;
}

class StageFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousTz_ = std::getenv("TZ") != nullptr ? std::getenv("TZ") : "";
    hadTz_ = std::getenv("TZ") != nullptr;
    setenv("TZ", "UTC", 1);
    tzset();
    previous_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "stage-folder-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::current_path(dir_);
    fs::create_directory(kStageFolder);
  }
  void TearDown() override {
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
    if (hadTz_) {
      setenv("TZ", previousTz_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

  // A file in the stage folder, last written `seconds` after kBaseSeconds.
  static void Put(const std::string& fileName, const std::vector<std::uint8_t>& bytes, std::int64_t seconds) {
    const fs::path path = fs::path(kStageFolder) / fileName;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    const timespec times[2] = {{kBaseSeconds + seconds, 0}, {kBaseSeconds + seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }

  static std::vector<std::string> Names(const StageListing& listing) {
    std::vector<std::string> names;
    for (int i = 0; i < listing.count; ++i) names.push_back(listing.entries[i].name);
    return names;
  }

  static inline StageListing listing_;  // 400 KB: not for the stack
  fs::path previous_;
  fs::path dir_;
  std::string previousTz_;
  bool hadTz_ = false;
};

TEST_F(StageFolderTest, ListsStageFilesNewestFirstWithTheirDatesAndRecords) {
  Put("old.dat", RecordBytes(3, 2, 4), 0);
  Put("new.dat", RecordBytes(13, 4, 6), 7200);
  Put("middle.dat", RecordBytes(-1, 1, 0), 60);
  Put("same-b.dat", RecordBytes(0, 1, 0), 60);
  ListStageFolder(listing_, 40);
  EXPECT_EQ(Names(listing_), (std::vector<std::string>{"new", "middle", "same-b", "old"}));
  EXPECT_EQ(listing_.leftOut, 0);
  EXPECT_STREQ(listing_.entries[0].date, "2023/11/15 00:13");
  EXPECT_STREQ(listing_.entries[3].date, "2023/11/14 22:13");
  EXPECT_EQ(listing_.entries[0].record.cells[20], 13);
  EXPECT_EQ(listing_.entries[0].record.ballSpeed, 4);
  EXPECT_EQ(listing_.entries[0].record.paddleIndex, 6);
  EXPECT_EQ(listing_.entries[3].record.cells[360], 3);
}

TEST_F(StageFolderTest, AShortFileFillsOnlyTheLeadingPartOfAnEmptyRecord) {
  std::vector<std::uint8_t> bytes = RecordBytes(5, 3, 3);
  bytes.resize(8);  // cells 0 and 1
  Put("short.dat", bytes, 0);
  Put("empty.dat", {}, 1);
  ListStageFolder(listing_, 40);
  ASSERT_EQ(listing_.count, 2);
  const EditorStageFile& shortRecord = listing_.entries[1].record;
  EXPECT_EQ(shortRecord.cells[1], 5);
  EXPECT_EQ(shortRecord.cells[2], kTileEmpty);
  EXPECT_EQ(shortRecord.ballSpeed, kStageSpeedMin);
  EXPECT_EQ(shortRecord.paddleIndex, kStagePaddleMin);
  EXPECT_EQ(listing_.entries[0].record.cells[0], kTileEmpty);
}

// Only files a name prompt could have named are listed: what else lies in the folder is counted as left out
// when it looks like a stage file, and ignored when it does not.
TEST_F(StageFolderTest, ListsOnlyWhatAPromptCouldName) {
  const std::vector<std::uint8_t> record = RecordBytes(0, 1, 0);
  Put(".dat", record, 0);                                // the empty name, which a prompt allows
  Put("kept.dat.dat", record, 1);                        // a typed name that ended in .dat
  Put("東西南北春夏秋冬上下左右前後天地山川海空.dat", record, 2);  // 40 Shift-JIS bytes
  Put("東西南北春夏秋冬上下左右前後天地山川海空A.dat", record, 3);  // 41: too long for the prompt
  Put("back\\slash.dat", record, 4);
  Put("tab\there.dat", record, 5);
  Put("emoji😀.dat", record, 6);                          // no Shift-JIS for it
  Put("notes.txt", record, 7);
  Put("stage.dat.tmp1234", record, 8);                   // a write in progress
  Put("upper.DAT", record, 9);
  fs::create_directory(fs::path(kStageFolder) / "folder.dat");
  fs::create_symlink("missing.dat", fs::path(kStageFolder) / "dangling.dat");
  ListStageFolder(listing_, 40);
  EXPECT_EQ(Names(listing_),
            (std::vector<std::string>{"東西南北春夏秋冬上下左右前後天地山川海空", "kept.dat", ""}));
  EXPECT_EQ(listing_.leftOut, 6);  // too long, backslash, tab, emoji, the folder, the dangling link
  ListStageFolder(listing_, 4);
  EXPECT_EQ(Names(listing_), (std::vector<std::string>{""}));
}

TEST_F(StageFolderTest, AMissingOrEmptyFolderListsNothing) {
  ListStageFolder(listing_, 40);
  EXPECT_EQ(listing_.count, 0);
  fs::remove(kStageFolder);
  ListStageFolder(listing_, 40);
  EXPECT_EQ(listing_.count, 0);
  EXPECT_EQ(listing_.leftOut, 0);
}

TEST_F(StageFolderTest, AFullerFolderListsItsNewestFiles) {
  const std::vector<std::uint8_t> record = RecordBytes(0, 1, 0);
  const int files = kStageListMaxEntries + 20;
  // Written in an order unlike their dates, so the kept ones are not simply the last read.
  for (int i = 0; i < files; ++i) Put("s" + std::to_string(i) + ".dat", record, (i * 37) % files);
  ListStageFolder(listing_, 40);
  ASSERT_EQ(listing_.count, kStageListMaxEntries);
  EXPECT_EQ(listing_.leftOut, 20);
  std::int64_t previous = INT64_MAX;
  for (int i = 0; i < listing_.count; ++i) {
    ASSERT_LT(listing_.entries[i].modifiedNs, previous) << i;
    previous = listing_.entries[i].modifiedNs;
  }
  EXPECT_EQ(listing_.entries[listing_.count - 1].modifiedNs, (kBaseSeconds + 20) * 1000000000);
}

TEST_F(StageFolderTest, FarFutureAndPastDatesNeitherOverflowNorBreakTheOrder) {
  const std::vector<std::uint8_t> record = RecordBytes(0, 1, 0);
  Put("far.dat", record, 0);
  Put("near.dat", record, 0);
  const timespec far[2] = {{INT64_MAX / 2, 0}, {INT64_MAX / 2, 0}};
  const timespec past[2] = {{-(INT64_MAX / 2), 0}, {-(INT64_MAX / 2), 0}};
  const std::string folder = kStageFolder;
  // The file system may refuse such dates; what it takes must be listed sensibly.
  const bool farSet = utimensat(AT_FDCWD, (folder + "/far.dat").c_str(), far, 0) == 0;
  const bool pastSet = utimensat(AT_FDCWD, (folder + "/near.dat").c_str(), past, 0) == 0;
  ListStageFolder(listing_, 40);
  ASSERT_EQ(listing_.count, 2);
  if (farSet && pastSet) {
    EXPECT_EQ(Names(listing_), (std::vector<std::string>{"far", "near"}));
  }
  EXPECT_LT(std::string(listing_.entries[0].date).size(), static_cast<std::size_t>(kStageListDateBytes));
}

}  // namespace
