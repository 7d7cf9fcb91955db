// Tile code table: families, the clear test and which sheet cell shows a code.
#include <gtest/gtest.h>

#include "common/tiles.h"

// The values sit on both sides of each switch: 6 stays but 7 and 8 count as cleared, 9 and 12 stay
// but 13 counts, 23 counts but 24 stays, and 37 counts alone between 36 and 38.
TEST(Tiles, CountsAsCleared) {
  for (TileCode c : {-1000, -3, -2, -1, 7, 8, 13, 19, 20, 23, 37}) EXPECT_TRUE(CountsAsCleared(c)) << c;
  for (TileCode c : {0, 6, 9, 12, 24, 27, 28, 29, 30, 36, 38, 99, 100, 5000}) EXPECT_FALSE(CountsAsCleared(c)) << c;
}

// The family does not settle whether a code counts as cleared: -3 falls back to the plain family
// here, yet the test above has it cleared, while 100 is plain and not cleared.
TEST(Tiles, Families) {
  struct Case {
    TileCode code;
    TileFamily family;
  } cases[] = {
      {-2, TileFamily::kHiddenBlock}, {-1, TileFamily::kEmpty},      {0, TileFamily::kPlainBlock},
      {6, TileFamily::kPlainBlock},   {7, TileFamily::kSplitTile},   {8, TileFamily::kSpawnerTile},
      {9, TileFamily::kPlainBlock},   {12, TileFamily::kPlainBlock}, {13, TileFamily::kSolidBlock},
      {19, TileFamily::kSolidBlock},  {20, TileFamily::kTurnTile},   {23, TileFamily::kTurnTile},
      {24, TileFamily::kHardBlock},   {27, TileFamily::kHardBlock},  {28, TileFamily::kPlainBlock},
      {29, TileFamily::kPlainBlock},  {30, TileFamily::kTargetTile}, {36, TileFamily::kTargetTile},
      {37, TileFamily::kBombTile},    {38, TileFamily::kPlainBlock}, {99, TileFamily::kPlainBlock},
      {100, TileFamily::kPlainBlock}, {-3, TileFamily::kPlainBlock},
  };
  for (const Case& c : cases) EXPECT_EQ(FamilyOf(c.code), c.family) << c.code;
}

TEST(Tiles, SheetCellsNeverLeaveTheSheet) {
  EXPECT_EQ(GameSheetCell(-2), -1);  // the game hides it
  EXPECT_EQ(EditorSheetCell(-2), 38);
  EXPECT_EQ(GameSheetCell(-1), -1);
  EXPECT_EQ(EditorSheetCell(-1), -1);
  EXPECT_EQ(GameSheetCell(0), 0);
  EXPECT_EQ(GameSheetCell(99), 99);
  // The lowest int is written as a subtraction because 2147483648 does not fit an int, so negating
  // that literal would give a wider type.
  for (TileCode c : {-3, 100, 2147483647, -2147483647 - 1}) {
    EXPECT_EQ(GameSheetCell(c), -1) << c;
    EXPECT_EQ(EditorSheetCell(c), -1) << c;
  }
}
