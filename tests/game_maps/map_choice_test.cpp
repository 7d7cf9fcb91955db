// Each stage's chain of GetRandom draws, forced through the headless platform, and the copy into the play grid.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/headless/headless.h"

namespace {

struct ChainCase {
  const char* name;
  int stage;
  std::vector<int> draws;  // exactly the draws the stage must take
  int map;                 // catalogue index of the map it must yield
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

const ChainCase kChains[] = {
    {"stage1_0", 1, {0}, 0},
    {"stage1_3", 1, {3}, 3},
    {"stage2_1", 2, {1}, 5},
    {"stage2_2", 2, {2}, 6},
    {"stage3_first", 3, {0}, 7},
    {"stage3_second", 3, {1, 0}, 8},
    {"stage3_third", 3, {1, 1, 0}, 9},
    {"stage3_last_on1", 3, {1, 1, 1}, 10},
    {"stage3_last_on2", 3, {1, 1, 2}, 10},
    {"stage4_0", 4, {0}, 11},
    {"stage4_1", 4, {2, 0}, 12},
    {"stage4_2_after_1", 4, {1, 1, 1}, 13},
    {"stage4_2_after_2", 4, {3, 2, 1}, 13},
    {"stage4_3", 4, {4, 1, 0, 1}, 14},
    {"stage4_4", 4, {1, 2, 2, 0, 1}, 15},
    {"stage4_5", 4, {1, 1, 2, 0, 2, 0}, 16},
    {"stage4_6_on1", 4, {1, 2, 0, 2, 2, 1}, 17},
    {"stage4_6_on2", 4, {2, 1, 0, 0, 0, 2}, 17},
    {"stage5_0", 5, {0}, 18},
    {"stage5_4", 5, {4}, 22},
    {"stage5_8", 5, {8}, 26},
    {"stage6", 6, {}, 27},
};

// A grid that no map holds, border included, so a partial copy shows.
void FillPlayGrid(TileCode code) {
  for (TileCode& cell : game::g_play.grid.cell) cell = code;
}

class StageChain : public ::testing::TestWithParam<ChainCase> {
 protected:
  void SetUp() override {
    HeadlessReset();
    game::ResetGameState();
    FillPlayGrid(99);
  }
};

// One draw more than the chain's is queued: it must still be there afterwards, so the chain took exactly its own.
TEST_P(StageChain, TakesExactlyItsDrawsAndCopiesTheWholeMap) {
  const ChainCase& c = GetParam();
  for (int v : c.draws) HeadlessQueueRandom(v);
  HeadlessQueueRandom(0);

  game::ChooseStageMap(c.stage);

  EXPECT_EQ(HeadlessQueuedRandomCount(), 1);
  for (int i = 0; i < kGridCells; ++i) {
    ASSERT_EQ(game::g_play.grid.cell[i], game::kStageMaps[c.map][i]) << "cell " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Chains, StageChain, ::testing::ValuesIn(kChains),
                         [](const ::testing::TestParamInfo<ChainCase>& p) { return std::string(p.param.name); });

struct ChanceCase {
  const char* name;
  int stage;
  std::vector<double> chances;  // of each variant, in variant order
};

void PrintTo(const ChanceCase& c, std::ostream* os) { *os << c.name; }

const ChanceCase kChances[] = {
    {"stage1", 1, {1.0 / 4, 1.0 / 4, 1.0 / 4, 1.0 / 4}},
    {"stage2", 2, {1.0 / 3, 1.0 / 3, 1.0 / 3}},
    {"stage3", 3, {1.0 / 2, 1.0 / 4, 1.0 / 12, 1.0 / 6}},
    {"stage4", 4, {1.0 / 5, 4.0 / 15, 8.0 / 45, 16.0 / 135, 32.0 / 405, 64.0 / 1215, 128.0 / 1215}},
    {"stage5", 5, std::vector<double>(9, 1.0 / 9)},
    {"stage6", 6, {1.0}},
};

class StageChances : public ::testing::TestWithParam<ChanceCase> {};

// Draws from the platform's own generator with its fixed start seed, so the run is the same every time. The
// shares follow the table only if every draw of the chain has the right range and the right stopping values.
TEST_P(StageChances, FollowTheTableOverManyStarts) {
  const ChanceCase& c = GetParam();
  HeadlessReset();
  game::ResetGameState();
  constexpr int kStarts = 24000;
  std::vector<int> seen(c.chances.size(), 0);
  int elsewhere = 0;
  for (int i = 0; i < kStarts; ++i) {
    game::ChooseStageMap(c.stage);
    int variant = -1;
    for (int v = 0; v < static_cast<int>(c.chances.size()) && variant < 0; ++v) {
      const TileCode* map = game::kStageMaps[game::FirstMapOfStage(c.stage) + v];
      if (std::memcmp(game::g_play.grid.cell, map, sizeof(TileCode) * kGridCells) == 0) variant = v;
    }
    if (variant < 0) {
      ++elsewhere;
    } else {
      ++seen[variant];
    }
  }
  EXPECT_EQ(elsewhere, 0);
  for (std::size_t v = 0; v < seen.size(); ++v) {
    EXPECT_NEAR(static_cast<double>(seen[v]) / kStarts, c.chances[v], 0.01) << "variant " << v;
  }
}

INSTANTIATE_TEST_SUITE_P(Stages, StageChances, ::testing::ValuesIn(kChances),
                         [](const ::testing::TestParamInfo<ChanceCase>& p) { return std::string(p.param.name); });

TEST(LastStage, MakesNoDrawAndPutsTheSpawnerAtIndex123) {
  HeadlessReset();
  game::ResetGameState();
  FillPlayGrid(kTileEmpty);

  game::ChooseStageMap(6);

  EXPECT_EQ(HeadlessQueuedRandomCount(), 0);
  EXPECT_EQ(game::g_play.grid.cell[123], kTileSpawner);
  int spawners = 0;
  for (TileCode cell : game::g_play.grid.cell) spawners += cell == kTileSpawner ? 1 : 0;
  EXPECT_EQ(spawners, 1);
}

TEST(StageChoice, StartingAStageAgainRestoresEveryTile) {
  HeadlessReset();
  game::ResetGameState();
  HeadlessQueueRandom(0);
  game::ChooseStageMap(1);
  // Play breaks a band and leaves a tile in the border, as an editor stage may.
  for (int u = 2; u <= 15; ++u) game::g_play.grid.cell[GridIndex(u, 2)] = kTileEmpty;
  game::g_play.grid.cell[GridIndex(0, 5)] = 3;
  game::g_play.grid.cell[GridIndex(18, 18)] = 24;

  HeadlessQueueRandom(0);
  game::ChooseStageMap(1);

  for (int u = 2; u <= 15; ++u) EXPECT_EQ(game::g_play.grid.cell[GridIndex(u, 2)], 1) << "column " << u;
  EXPECT_EQ(game::g_play.grid.cell[GridIndex(0, 5)], kTileEmpty);
  EXPECT_EQ(game::g_play.grid.cell[GridIndex(18, 18)], kTileEmpty);
}

TEST(StageChoice, IgnoresStagesOutsideOneToSix) {
  HeadlessReset();
  game::ResetGameState();
  FillPlayGrid(5);
  HeadlessQueueRandom(0);

  for (int n : {-1, 0, 7, 9}) game::ChooseStageMap(n);

  EXPECT_EQ(HeadlessQueuedRandomCount(), 1);
  for (TileCode cell : game::g_play.grid.cell) ASSERT_EQ(cell, 5);
}

}  // namespace
