// Stage file record: byte layout, partial files, the transposing copy and stage paths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/stage_file.h"

namespace {

// All cells are -1, which is stored as four 0xFF bytes, so the tests can tell a cell or byte that
// was left alone from one that was written.
EditorStageFile FreshRecord() {
  EditorStageFile r;
  for (TileCode& c : r.cells) c = -1;
  r.ballSpeed = 1;
  r.paddleIndex = 0;
  return r;
}

// The process id keeps test runs at the same time apart, and the name keeps the files of one run
// apart.
std::string TempPath(const char* name) {
  return std::string(testing::TempDir()) + "stage_file_test_" + std::to_string(getpid()) + "_" + name;
}

}  // namespace

TEST(StageFile, FreshRecordBytes) {
  std::uint8_t bytes[kStageFileBytes];
  EncodeStageFile(FreshRecord(), bytes);
  // 19 x 19 cells of 4 bytes make 1444 bytes; the ball speed follows at 1444 and the paddle index
  // at 1448.
  for (int i = 0; i < 1444; ++i) ASSERT_EQ(bytes[i], 0xFF) << i;
  const std::uint8_t tail[8] = {1, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes + 1444, tail, 8), 0);
}

TEST(StageFile, CellsAreColumnByColumnLittleEndian) {
  EditorStageFile r = FreshRecord();
  r.cells[StageFileIndex(1, 1)] = 5;
  r.cells[StageFileIndex(16, 17)] = 0x01020304;
  r.ballSpeed = 4;
  r.paddleIndex = 6;
  std::uint8_t bytes[kStageFileBytes];
  EncodeStageFile(r, bytes);
  // The index is 19 * column + row: (1, 1) gives 20, (16, 17) gives 304 + 17 = 321.
  EXPECT_EQ(StageFileIndex(1, 1), 20);
  EXPECT_EQ(StageFileIndex(16, 17), 321);
  EXPECT_EQ(StageFileIndex(2, 1), 39);
  // Cell 20 starts at byte 80 and cell 321 at byte 1284, where 0x01020304 has its low byte 4 first
  // and its high byte 1 last, at 1287.
  EXPECT_EQ(bytes[80], 5);
  EXPECT_EQ(bytes[1284], 4);
  EXPECT_EQ(bytes[1287], 1);
  EXPECT_EQ(bytes[1444], 4);
  EXPECT_EQ(bytes[1448], 6);
}

TEST(StageFile, ShortInputReplacesOnlyTheLeadingBytes) {
  EditorStageFile r = FreshRecord();
  r.ballSpeed = 3;
  const std::uint8_t part[6] = {7, 0, 0, 0, 9, 0};  // word 0 = 7, two low bytes of word 1
  OverlayStageFile(r, part, sizeof part);
  EXPECT_EQ(r.cells[0], 7);
  // Word 1 was 0xFFFFFFFF; only its two low bytes are replaced.
  EXPECT_EQ(r.cells[1], static_cast<std::int32_t>(0xFFFF0009u));
  EXPECT_EQ(r.cells[2], -1);
  EXPECT_EQ(r.ballSpeed, 3);
}

TEST(StageFile, WriteThenReadGivesTheSameRecord) {
  EditorStageFile r = FreshRecord();
  // The cells start at -300, and the speed and paddle are just as far from playable values:
  // writing and reading must pass them through, neither refusing nor clamping.
  for (int i = 0; i < kGridCells; ++i) r.cells[i] = i * 7 - 300;
  r.ballSpeed = -5;
  r.paddleIndex = 1000;
  const std::string path = TempPath("roundtrip.dat");
  ASSERT_TRUE(WriteStageFile(path.c_str(), r));
  EditorStageFile back = FreshRecord();
  ASSERT_TRUE(ReadStageFile(path.c_str(), back));
  EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
  std::remove(path.c_str());
}

TEST(StageFile, LongFileIsReadForItsFirstRecordOnly) {
  const std::string path = TempPath("long.dat");
  std::vector<std::uint8_t> bytes(kStageFileBytes + 100, 0x11);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  EditorStageFile r = FreshRecord();
  ASSERT_TRUE(ReadStageFile(path.c_str(), r));
  // The paddle index is the record's last word, so this shows that the whole record was read and
  // the 100 bytes after it did no harm.
  EXPECT_EQ(r.paddleIndex, 0x11111111);
  std::remove(path.c_str());
}

TEST(StageFile, MissingFileOrDirectoryLeavesTheRecord) {
  EditorStageFile r = FreshRecord();
  EXPECT_FALSE(ReadStageFile(TempPath("missing.dat").c_str(), r));
  // On Linux a directory can be opened for reading and only the read itself fails, so a successful
  // open is not enough.
  EXPECT_FALSE(ReadStageFile(testing::TempDir().c_str(), r));
  EXPECT_EQ(r.cells[0], -1);
  EXPECT_EQ(r.ballSpeed, 1);
}

TEST(StageFile, CopyToGridTransposes) {
  EditorStageFile r = FreshRecord();
  for (int c = 0; c < kGridColumns; ++c) {
    // Rows stay below 100, so each value names its own column and row: 305 is column 3, row 5, at
    // file word 62 and grid cell 98.
    for (int row = 0; row < kGridRows; ++row) r.cells[StageFileIndex(c, row)] = 100 * c + row;
  }
  StageGrid g;
  CopyStageFileToGrid(r, g);
  EXPECT_EQ(g.cell[GridIndex(0, 1)], r.cells[1]);  // file word 1 is column 0, row 1
  for (int c = 0; c < kGridColumns; ++c) {
    for (int row = 0; row < kGridRows; ++row) EXPECT_EQ(g.cell[19 * row + c], 100 * c + row);
  }
}

TEST(StageFile, StagePaths) {
  char path[128];
  ASSERT_TRUE(MakeStagePath("abc", path, sizeof path));
  EXPECT_STREQ(path, "エディタデータ/abc.dat");
  ASSERT_TRUE(MakeStagePath("", path, sizeof path));
  EXPECT_STREQ(path, "エディタデータ/.dat");
  // The folder and slash take 22 bytes in UTF-8, the extension 4 and the ending zero 1, so 30
  // bytes leave room for a name of 3.
  EXPECT_FALSE(MakeStagePath("a-name-that-is-far-too-long-for-the-small-buffer", path, 30));
  EXPECT_TRUE(StageNameHasSeparator("../x"));
  EXPECT_TRUE(StageNameHasSeparator("a\\b"));
  EXPECT_FALSE(StageNameHasSeparator("ステージ.dat"));
}
