// The set file: round trip, the checks that refuse damaged or hostile files, and the folder's listing.
#include "common/stage_set.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/little_endian.h"

namespace {

// Builds a set that passes the checks of the writer and the reader, so a test can break one thing
// in it. The stages differ from one another, so that a swapped or repeated stage shows up in a
// comparison. The count must not exceed kSetMaxStages when the stages are to be filled.
StageSet MakeSet(int count) {
  StageSet set;
  // The tests compare whole sets with memcmp, and snprintf writes nothing past the ending zero, so
  // the rest of each text and the unused entries must have known bytes first.
  ClearStageSet(set);
  std::snprintf(set.title, sizeof set.title, "はじめてのセット");
  std::snprintf(set.author, sizeof set.author, "ヌベラ");
  set.count = count;
  for (int i = 0; i < count; ++i) {
    StageSetEntry& entry = set.stages[i];
    std::snprintf(entry.name, sizeof entry.name, "ステージ%d", i + 1);
    SetAllCellsEmpty(entry.record);
    // The remainders keep each value in range: codes 0 to 37, speeds 1 to 4, paddles 0 to 6. Stage
    // index 17, for example, gets code 17 in column 2, row 1, with speed 2 and paddle 3.
    entry.record.cells[StageFileIndex(1 + i % 16, 1)] = i % 38;
    entry.record.cells[StageFileIndex(2, 2)] = kTileHidden;
    entry.record.ballSpeed = 1 + i % 4;
    entry.record.paddleIndex = i % 7;
  }
  return set;
}

std::vector<std::uint8_t> Encode(const StageSet& set) {
  std::vector<std::uint8_t> bytes(kSetFileMaxBytes);
  // The encoder returns the length it wrote, and 0 for a set it refuses, which leaves an empty
  // vector here.
  bytes.resize(EncodeStageSet(set, bytes.data(), bytes.size()));
  return bytes;
}

// The checksum made right again after a change, so that the check behind it is the one that must refuse.
void Reseal(std::vector<std::uint8_t>& bytes) {
  // The last four bytes hold the CRC-32 of everything before them. The file must have at least
  // four bytes, or the subtraction wraps around.
  StoreLe32(bytes.data() + bytes.size() - 4, static_cast<std::int32_t>(Crc32(bytes.data(), bytes.size() - 4)));
}

TEST(StageSet, RoundTripKeepsEveryStageInOrder) {
  for (int count : {1, 2, kSetMaxStages}) {
    SCOPED_TRACE(count);
    const StageSet set = MakeSet(count);
    const std::vector<std::uint8_t> bytes = Encode(set);
    // The 4 is the checksum at the end; unused stages take no room in the file.
    ASSERT_EQ(bytes.size(), kSetHeaderBytes + count * kSetEntryBytes + 4);
    StageSet back;
    ClearStageSet(back);
    ASSERT_TRUE(DecodeStageSet(bytes.data(), bytes.size(), back));
    EXPECT_EQ(std::memcmp(&back, &set, sizeof set), 0);
    // Each stage is a stage file's own 1452 bytes.
    std::uint8_t stage[kStageFileBytes];
    EncodeStageFile(set.stages[count - 1].record, stage);
    // Skips the header, the entries before the last one and that entry's name, which comes before
    // its record.
    EXPECT_EQ(std::memcmp(bytes.data() + kSetHeaderBytes + (count - 1) * kSetEntryBytes + kSetTextBytes, stage,
                          sizeof stage),
              0);
  }
}

TEST(StageSet, WriterRefusesWhatTheReaderWouldRefuse) {
  // Each change is made to a fresh valid set of two stages. Several touch the second stage, so
  // checking only the first would not do, and the numbers lie just past the limits: speed 5 after
  // 4, paddle -1 before 0, code 38 after 37.
  const std::function<void(StageSet&)> breaks[] = {
      [](StageSet& s) { s.count = 0; },
      [](StageSet& s) { s.count = kSetMaxStages + 1; },
      [](StageSet& s) { std::snprintf(s.stages[0].name, sizeof s.stages[0].name, "../x"); },
      [](StageSet& s) { std::snprintf(s.title, sizeof s.title, "tab\there"); },
      [](StageSet& s) { std::memset(s.author, 'a', 41); },
      [](StageSet& s) { s.stages[1].record.ballSpeed = 5; },
      [](StageSet& s) { s.stages[1].record.paddleIndex = -1; },
      [](StageSet& s) { s.stages[1].record.cells[100] = 38; },
  };
  for (std::size_t i = 0; i < std::size(breaks); ++i) {
    SCOPED_TRACE(i);
    StageSet set = MakeSet(2);
    breaks[i](set);
    std::uint8_t out[kSetFileMaxBytes];
    EXPECT_EQ(EncodeStageSet(set, out, sizeof out), 0u);
  }
}

// One way to spoil a good file; apply edits the bytes in place and may change their number.
struct Damage {
  const char* name;
  std::function<void(std::vector<std::uint8_t>&)> apply;
  bool reseal;  // the checksum is made to fit, so another check must catch it
};

TEST(StageSet, ReaderRefusesDamagedAndHostileFiles) {
  const std::size_t stage0 = kSetHeaderBytes;
  // The offsets follow the layout: version at 8, count at 12, title at 16. A stage entry starts
  // with its name, and its record comes kSetTextBytes later, with the speed at 1444 and the paddle
  // at 1448 within it.
  const Damage damages[] = {
      {"empty", [](auto& b) { b.clear(); }, false},
      {"cut short", [](auto& b) { b.resize(b.size() - 1); }, false},
      {"one byte more", [](auto& b) { b.push_back(0); }, false},
      {"flipped bit", [](auto& b) { b[300] ^= 1; }, false},
      {"other magic", [](auto& b) { b[0] = 'X'; }, true},
      {"newer version", [](auto& b) { StoreLe32(b.data() + 8, 2); }, true},
      {"count beyond the limit", [](auto& b) { StoreLe32(b.data() + 12, kSetMaxStages + 1); }, true},
      {"negative count", [](auto& b) { StoreLe32(b.data() + 12, -1); }, true},
      {"count naming more stages than the file holds", [](auto& b) { StoreLe32(b.data() + 12, 3); }, true},
      {"title without its zero", [](auto& b) { std::memset(b.data() + 16, 'a', kSetTextBytes); }, true},
      {"bytes hidden after the title", [](auto& b) { b[16 + kSetTextBytes - 1] = 'x'; }, true},
      {"title not UTF-8", [](auto& b) { b[16] = 0xFF; }, true},
      {"stage name with a separator", [stage0](auto& b) { b[stage0 + 1] = '/'; }, true},
      {"speed out of range", [stage0](auto& b) { StoreLe32(b.data() + stage0 + kSetTextBytes + 1444, 9); }, true},
      {"paddle out of range", [stage0](auto& b) { StoreLe32(b.data() + stage0 + kSetTextBytes + 1448, 7); }, true},
      {"cell no tile has", [stage0](auto& b) { StoreLe32(b.data() + stage0 + kSetTextBytes, 0x7FFFFFFF); }, true},
  };
  const std::vector<std::uint8_t> good = Encode(MakeSet(2));
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    std::vector<std::uint8_t> bytes = good;
    d.apply(bytes);
    // This must come after the edit, since the checksum covers the changed bytes. The emptied file
    // is not resealed, as it has no room for a checksum.
    if (d.reseal) Reseal(bytes);
    // The target holds one stage and the file two, so a decoder that stored the count or the
    // second stage before refusing would be caught by the comparison.
    StageSet set = MakeSet(1);
    const StageSet before = set;
    EXPECT_FALSE(DecodeStageSet(bytes.data(), bytes.size(), set));
    EXPECT_EQ(std::memcmp(&set, &before, sizeof set), 0) << "a refused file changes nothing";
  }
}

// Gives each test a working folder of its own with a stage folder in it, because the set paths are
// relative. The current folder belongs to the whole process, so these tests cannot run side by
// side in threads.
class StageSetFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("nubera-set-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removes what a run that ended early may have left under the same process id and test name.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / kStageFolder);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // The process must leave the folder before it is deleted; otherwise the next SetUp could not
    // ask for its current folder.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  static void Put(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    // The path is relative, so this works only after SetUp. The temporary stream closes at the end
    // of the statement, so the bytes are in the file before a test reads it.
    std::ofstream(std::string(kStageFolder) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::filesystem::path dir_, old_;
};

TEST_F(StageSetFolderTest, WrittenFileReadsBackAndDamagedOneIsNotTaken) {
  char path[256];
  ASSERT_TRUE(MakeSetPath("みんなの", path, sizeof path));
  EXPECT_STREQ(path, "エディタデータ/みんなの.set");
  EXPECT_FALSE(MakeSetPath("../outside", path, sizeof path));

  const StageSet set = MakeSet(6);
  ASSERT_TRUE(MakeSetPath("six", path, sizeof path));
  ASSERT_TRUE(WriteStageSetFile(path, set));
  StageSet back;
  ClearStageSet(back);
  ASSERT_EQ(ReadStageSetFile(path, back), SetReadResult::kRead);
  EXPECT_EQ(std::memcmp(&back, &set, sizeof set), 0);

  EXPECT_EQ(ReadStageSetFile("エディタデータ/none.set", back), SetReadResult::kMissing);
  std::filesystem::create_directory("エディタデータ/folder.set");
  EXPECT_EQ(ReadStageSetFile("エディタデータ/folder.set", back), SetReadResult::kUnreadable);
  // Longer than the largest set file there can be: it can be read, so the result is damaged and
  // not unreadable.
  std::vector<std::uint8_t> huge(kSetFileMaxBytes + 10, 0);
  Put("huge.set", huge);
  EXPECT_EQ(ReadStageSetFile("エディタデータ/huge.set", back), SetReadResult::kDamaged);
  // After three failed reads the set still holds the six stages of the good one.
  EXPECT_EQ(std::memcmp(&back, &set, sizeof set), 0);
}

TEST_F(StageSetFolderTest, ListingShowsReadableSetsByNameAndCountsTheRest) {
  StageSet b = MakeSet(2);
  std::snprintf(b.title, sizeof b.title, "二つ目");
  Put("b.set", Encode(b));
  Put("a.set", Encode(MakeSet(3)));
  std::vector<std::uint8_t> broken = Encode(MakeSet(1));
  // One flipped bit without a new checksum is enough for the file to be refused.
  broken[40] ^= 0x10;
  Put("broken.set", broken);
  Put("stage.dat", std::vector<std::uint8_t>(kStageFileBytes, 0xFF));
  SetListing listing;
  ListSetFolder(listing);
  ASSERT_EQ(listing.count, 2);
  // Only broken.set is counted here; stage.dat is no set file and is passed over without being
  // counted.
  EXPECT_EQ(listing.leftOut, 1);
  EXPECT_STREQ(listing.entries[0].fileName, "a");
  EXPECT_EQ(listing.entries[0].count, 3);
  EXPECT_STREQ(listing.entries[1].fileName, "b");
  EXPECT_STREQ(listing.entries[1].title, "二つ目");
  EXPECT_STREQ(listing.entries[1].author, "ヌベラ");
}

}  // namespace

TEST_F(StageSetFolderTest, SetsPastTheListsLimitAreCountedApartFromUnreadableOnes) {
  const std::vector<std::uint8_t> bytes = Encode(MakeSet(1));
  // Written in reverse name order, so the listing must give way to names that sort earlier.
  for (int i = kSetListMaxEntries + 2; i >= 0; --i) {
    char name[32];
    // Two digits with a leading zero make the order of the names the order of the numbers.
    std::snprintf(name, sizeof name, "s%02d.set", i);
    Put(name, bytes);
  }
  std::vector<std::uint8_t> broken = bytes;
  broken[40] ^= 0x10;
  Put("broken.set", broken);
  SetListing listing;
  ListSetFolder(listing);
  ASSERT_EQ(listing.count, kSetListMaxEntries);
  // The loop writes three files more than the list holds, s00 to s34 for 32 places, so s32, s33
  // and s34 drop out. The broken file sorts before all of them but must not take a place.
  EXPECT_EQ(listing.pastLimit, 3);
  EXPECT_EQ(listing.leftOut, 1);
  EXPECT_STREQ(listing.entries[0].fileName, "s00");
  EXPECT_STREQ(listing.entries[kSetListMaxEntries - 1].fileName, "s31");
}
