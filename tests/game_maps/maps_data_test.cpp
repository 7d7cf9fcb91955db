// Guards the level data: every built-in map against its row of the catalogue table and the rules all maps share.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/game.h"

namespace {

// One row holds what a map must contain, kept by hand apart from the map arrays, so a change to a
// map has to be made here too. The tests take the row and the map by the same index.
struct MapRow {
  const char* name;
  int stage;
  // Kept as its own number, not summed from codes, so it also pins which codes CountsAsCleared
  // treats as done. For m2_0 it is 24 + 18 + 10 = 52; the two cells of code 7 are left out.
  int toBreak;                                  // cells for which CountsAsCleared is false
  std::vector<std::pair<TileCode, int>> codes;  // every code other than -1 with its number of cells
};

// The catalogue table, in catalogue order.
const MapRow kTable[] = {
    {"m1_0", 1, 70, {{0, 14}, {1, 14}, {2, 14}, {3, 14}, {4, 14}}},
    {"m1_1", 1, 78, {{4, 24}, {5, 6}, {6, 48}}},
    {"m1_2", 1, 104, {{0, 18}, {4, 33}, {5, 53}}},
    {"m1_3", 1, 96, {{0, 92}, {5, 4}}},
    {"m2_0", 2, 52, {{3, 24}, {4, 18}, {5, 10}, {7, 2}}},
    {"m2_1", 2, 82, {{1, 22}, {2, 18}, {3, 30}, {4, 12}, {7, 2}, {13, 18}}},
    {"m2_2", 2, 129, {{2, 129}, {7, 10}, {13, 58}, {15, 11}}},
    {"m3_0", 3, 74, {{0, 12}, {1, 4}, {2, 12}, {3, 12}, {4, 8}, {6, 26}, {7, 2}, {14, 12}}},
    {"m3_1", 3, 81, {{0, 28}, {4, 20}, {5, 25}, {6, 8}, {7, 2}, {14, 18}, {15, 10}}},
    {"m3_2", 3, 34, {{0, 4}, {1, 8}, {2, 12}, {3, 10}, {7, 2}, {13, 14}, {16, 26}}},
    {"m3_3", 3, 58, {{0, 2}, {1, 48}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 1}, {19, 52}}},
    {"m4_0", 4, 78, {{7, 6}, {18, 10}, {24, 78}}},
    {"m4_1", 4, 78, {{4, 16}, {5, 8}, {7, 8}, {18, 36}, {24, 54}}},
    {"m4_2", 4, 24, {{7, 18}, {14, 48}, {24, 24}}},
    {"m4_3", 4, 59, {{0, 13}, {2, 26}, {3, 20}, {8, 1}, {16, 31}, {20, 1}, {21, 16}, {22, 11}}},
    {"m4_4", 4, 30, {{0, 3}, {7, 3}, {17, 35}, {18, 23}, {20, 18}, {21, 14}, {23, 15}, {24, 27}}},
    {"m4_5", 4, 88, {{8, 1}, {18, 38}, {20, 28}, {21, 28}, {22, 8}, {23, 7}, {24, 65}, {25, 23}}},
    {"m4_6", 4, 100, {{8, 1}, {18, 14}, {22, 4}, {24, 100}}},
    {"m5_0", 5, 120, {{13, 8}, {20, 16}, {21, 24}, {30, 120}}},
    {"m5_1", 5, 18, {{4, 6}, {5, 12}, {7, 6}, {17, 35}, {20, 12}, {21, 17}, {23, 15}}},
    {"m5_2", 5, 113, {{0, 12}, {1, 12}, {2, 12}, {3, 12}, {4, 12}, {5, 12}, {6, 12}, {7, 2}, {15, 15},
                      {19, 28}, {22, 5}, {23, 5}, {24, 6}, {36, 23}, {37, 1}}},
    {"m5_3", 5, 10, {{-2, 45}, {0, 10}, {7, 1}}},
    {"m5_4", 5, 56, {{-2, 56}, {3, 56}}},
    {"m5_5", 5, 64, {{-2, 16}, {7, 6}, {16, 8}, {33, 2}, {34, 18}, {35, 24}, {36, 20}}},
    {"m5_6", 5, 192, {{19, 7}, {20, 4}, {21, 5}, {24, 80}, {30, 16}, {31, 16}, {32, 16}, {33, 16}, {34, 16},
                      {35, 16}, {36, 16}}},
    {"m5_7", 5, 134, {{17, 56}, {24, 134}, {37, 2}}},
    {"m5_8", 5, 79, {{7, 1}, {14, 30}, {24, 47}, {31, 32}}},
    {"m6_0", 6, 219, {{-2, 15}, {8, 1}, {13, 2}, {21, 10}, {22, 4}, {23, 4}, {24, 219}}},
};
// Row() and At() use one index for both arrays, so a map without a row would read past the end of
// the table.
static_assert(std::size(kTable) == game::kStageMapCount);

// Maps whose tiles may reach rows 16 to 18.
constexpr int kMap5_1 = 19;
// Both constants are positions in kTable and shift when a row is inserted before them. Stages 1 to
// 4 hold 4 + 3 + 4 + 7 = 18 maps, so 5-1 is 19, and after the nine maps of stage 5 comes 27.
constexpr int kMap6_0 = 27;

// Codes 9 to 12 and 26 to 29 are gaps and fail; -1 lies in the first range, so empty cells pass.
bool IsCatalogueCode(TileCode c) { return (c >= -2 && c <= 8) || (c >= 13 && c <= 25) || (c >= 30 && c <= 37); }

// Tiles that must break give false here, so the reachability search passes through them as if they
// were already broken.
bool BlocksBalls(TileCode c) { return c == kTileHidden || (c >= 13 && c <= 19); }

class MapData : public ::testing::TestWithParam<int> {
 protected:
  const MapRow& Row() const { return kTable[GetParam()]; }
  // Column comes first, then row; the tests that walk plain cell indices undo this with % and / by
  // kGridColumns.
  TileCode At(int column, int row) const { return game::kStageMaps[GetParam()][GridIndex(column, row)]; }
};

// Comparing whole maps reports a wrong count, a code missing from the level and a code missing
// from the row alike.
TEST_P(MapData, HoldsExactlyTheCodesAndCellCountsOfItsRow) {
  std::map<TileCode, int> found;
  for (int i = 0; i < kGridCells; ++i) {
    const TileCode c = game::kStageMaps[GetParam()][i];
    if (c != kTileEmpty) ++found[c];
  }
  const std::map<TileCode, int> expected(Row().codes.begin(), Row().codes.end());
  EXPECT_EQ(found, expected);
}

TEST_P(MapData, HasTheNumberOfCellsToBreakOfItsRow) {
  int toBreak = 0;
  for (int i = 0; i < kGridCells; ++i) toBreak += CountsAsCleared(game::kStageMaps[GetParam()][i]) ? 0 : 1;
  EXPECT_EQ(toBreak, Row().toBreak);
}

// Tiles are thereby confined to columns 1 to 16, the same columns the reachability search covers;
// a tile to break outside them would be reported there as walled in.
TEST_P(MapData, KeepsRowZeroAndTheWallColumnsEmpty) {
  for (int u = 0; u < kGridColumns; ++u) EXPECT_EQ(At(u, 0), kTileEmpty) << "column " << u;
  for (int t = 0; t < kGridRows; ++t) {
    EXPECT_EQ(At(0, t), kTileEmpty) << "row " << t;
    EXPECT_EQ(At(17, t), kTileEmpty) << "row " << t;
    EXPECT_EQ(At(18, t), kTileEmpty) << "row " << t;
  }
}

// The count test would accept a bad code entered both in the map and in its row; this one does not
// depend on the table.
TEST_P(MapData, UsesOnlyCatalogueCodes) {
  for (int i = 0; i < kGridCells; ++i) {
    EXPECT_TRUE(IsCatalogueCode(game::kStageMaps[GetParam()][i])) << "cell " << i;
  }
}

// The paddle moves in rows 17 and 18: only 5-1's right corridor (columns 15 and 16) and 6-0's row 16 of hard blocks
// reach below row 15.
TEST_P(MapData, LeavesThePaddleRowsEmpty) {
  for (int t = 16; t < kGridRows; ++t) {
    for (int u = 0; u < kGridColumns; ++u) {
      // For this map the two columns must be filled in each of these rows, not merely allowed to
      // be.
      if (GetParam() == kMap5_1 && (u == 15 || u == 16)) {
        EXPECT_NE(At(u, t), kTileEmpty) << "column " << u << ", row " << t;
      } else if (GetParam() == kMap6_0 && t == 16 && u >= 1 && u <= 16) {
        EXPECT_EQ(At(u, t), kTileHardFirst) << "column " << u;
      } else {
        EXPECT_EQ(At(u, t), kTileEmpty) << "column " << u << ", row " << t;
      }
    }
  }
}

// A stage can only be cleared when a ball can get to every tile that must break: from the paddle rows, through
// cells that are not permanent walls (solid blocks, and hidden blocks, which turn solid when hit).
TEST_P(MapData, EveryCellToBreakCanBeReachedFromThePaddle) {
  // A flood fill with open as its stack. A cell is marked when it is pushed, so it enters the
  // stack at most once and the loop ends.
  bool reached[kGridCells] = {};
  std::vector<int> open;
  for (int u = 1; u <= 16; ++u) {
    // A solid cell in the bottom row is no starting point; 5-1 has tiles there in columns 15 and
    // 16.
    if (!BlocksBalls(At(u, 18))) open.push_back(GridIndex(u, 18));
  }
  for (int i : open) reached[i] = true;
  while (!open.empty()) {
    const int i = open.back();
    open.pop_back();
    const int u = i % kGridColumns;
    const int t = i / kGridColumns;
    const int next[4][2] = {{u - 1, t}, {u + 1, t}, {u, t - 1}, {u, t + 1}};
    for (const auto& [nu, nt] : next) {
      // Row 0 and column 17 are empty, so without these bounds the search would run round the end
      // of a wall that spans the field.
      if (nu < 1 || nu > 16 || nt < 1 || nt > 18) continue;
      const int n = GridIndex(nu, nt);
      // Only the four side neighbours are tried, so a diagonal gap between two walls does not
      // count as a way through.
      if (reached[n] || BlocksBalls(game::kStageMaps[GetParam()][n])) continue;
      reached[n] = true;
      open.push_back(n);
    }
  }
  for (int i = 0; i < kGridCells; ++i) {
    if (!CountsAsCleared(game::kStageMaps[GetParam()][i])) {
      EXPECT_TRUE(reached[i]) << "column " << i % kGridColumns << ", row " << i / kGridColumns << " is walled in";
    }
  }
}

TEST_P(MapData, BelongsToItsStage) {
  const int stage = Row().stage;
  // Checks index against stage group: m5_1 has index 19, and 18 <= 19 < 18 + 9.
  EXPECT_GE(GetParam(), game::FirstMapOfStage(stage));
  EXPECT_LT(GetParam(), game::FirstMapOfStage(stage) + game::MapCountOfStage(stage));
}

// The row names become test names, which may hold only letters, digits and underscores and must be
// unique.
INSTANTIATE_TEST_SUITE_P(AllMaps, MapData, ::testing::Range(0, game::kStageMapCount),
                         [](const ::testing::TestParamInfo<int>& p) { return std::string(kTable[p.param].name); });

TEST(StageGroups, CoverTheCatalogueInStageOrder) {
  // Each entry is the sum of the counts before it: 0, 4, 7, 11, 18, 27. The last plus its count of
  // 1 gives all 28 maps.
  const int first[] = {0, 4, 7, 11, 18, 27};
  const int count[] = {4, 3, 4, 7, 9, 1};
  for (int n = 1; n <= 6; ++n) {
    EXPECT_EQ(game::FirstMapOfStage(n), first[n - 1]) << "stage " << n;
    EXPECT_EQ(game::MapCountOfStage(n), count[n - 1]) << "stage " << n;
  }
  // Stage numbers on both sides of 1 to 6 must give an empty group instead of reading outside the
  // tables.
  for (int n : {-1, 0, 7}) {
    EXPECT_EQ(game::FirstMapOfStage(n), -1) << "stage " << n;
    EXPECT_EQ(game::MapCountOfStage(n), 0) << "stage " << n;
  }
}

// The last stage's map is fixed cell by cell: hard blocks over rows 1 to 16 except the cells listed here.
TEST(LastStageMap, IsTheFixedLayout) {
  // Built in layers, later ones overwriting earlier ones. The 16 x 16 fill gives 256 cells; 21
  // exceptions and the 16 cells of row 14 leave 219 hard blocks, the number in the m6_0 row.
  std::vector<TileCode> expected(kGridCells, kTileEmpty);
  for (int t = 1; t <= 16; ++t) {
    for (int u = 1; u <= 16; ++u) expected[GridIndex(u, t)] = 24;
  }
  const struct {
    int u, t;
    TileCode code;
  } exceptions[] = {
      {8, 5, 13},  {9, 5, 21},  {10, 5, 13}, {8, 6, 22},  {9, 6, 8},   {10, 6, 23},  {8, 7, 21},
      {9, 7, 21},  {10, 7, 21}, {2, 8, 21},  {3, 8, 21},  {4, 8, 21},  {13, 8, 21},  {14, 8, 21},
      {15, 8, 21}, {7, 11, 23}, {7, 12, 23}, {7, 13, 23}, {11, 11, 22}, {11, 12, 22}, {11, 13, 22},
  };
  for (const auto& e : exceptions) expected[GridIndex(e.u, e.t)] = e.code;
  // Hidden blocks count as walls in the reachability test, so the gap at column 9 is the only way
  // up to the rows above.
  for (int u = 1; u <= 16; ++u) expected[GridIndex(u, 14)] = u == 9 ? kTileEmpty : kTileHidden;

  for (int i = 0; i < kGridCells; ++i) {
    EXPECT_EQ(game::kStageMaps[kMap6_0][i], expected[i]) << "column " << i % kGridColumns << ", row " << i / kGridColumns;
  }
}

}  // namespace
