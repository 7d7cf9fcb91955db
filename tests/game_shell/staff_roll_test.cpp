// The staff roll: its texts, its chain of rising lines, its exact length and a second showing.
#include <algorithm>

#include "tests/game_shell/shell_fixture.h"

namespace {

using game::g_shell;

class ShellStaffRollTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    game::FillStaffRoll();
    g_shell.scene = game::kSceneStaffRoll;
    g_shell.fade = 255;
    g_shell.musicFlag = 1;
  }

  // Runs roll frames until the roll leaves its scene; the number of frames it took.
  static int RunToEnd(int limit) {
    for (int frame = 1; frame <= limit; ++frame) {
      game::RunStaffRoll();
      if (g_shell.scene != game::kSceneStaffRoll) return frame;
    }
    return -1;
  }
};

TEST_F(ShellStaffRollTest, FixedTextsEmptySlotsAndStartPositions) {
  const struct {
    int slot;
    const char* text;
  } fixed[] = {
      {0, "この度は"},
      {1, "ヌベラシューターをダウンロードいただき、"},
      {2, "ありがとうございます。"},
      {4, "音楽："},
      {6, "効果音："},
      {9, "プレイ協力："},
      {14, "改良意見協力："},
      {16, "デバック協力："},
      {18, "画像制作："},
      {20, "とにかく協力："},
      {23, "スタッフロールを最後まで見ていただき、"},
      {24, "ありがとうございました。"},
      {25, "各ステージに、まだいろんな種類のステージがあります。"},
      {26, "ぜひ、プレイしてみてくださいね！"},
      {27, "（全２８種類）"},
      {29, "最終更新日：2009年5月24日"},
  };
  for (const auto& line : fixed) EXPECT_STREQ(g_shell.rollText[line.slot], line.text) << "slot " << line.slot;
  for (int slot : {3, 8, 13, 22, 28}) EXPECT_STREQ(g_shell.rollText[slot], "") << "slot " << slot;
  for (int slot = 30; slot < game::kRollLines; ++slot) EXPECT_STREQ(g_shell.rollText[slot], "") << slot;
  // Credited names: every named slot holds one, the music and sound provider is the same, and so are
  // the first player and the first adviser.
  for (int slot : {5, 7, 10, 11, 12, 15, 17, 19, 21}) EXPECT_STRNE(g_shell.rollText[slot], "") << slot;
  EXPECT_STREQ(g_shell.rollText[5], g_shell.rollText[7]);
  EXPECT_STREQ(g_shell.rollText[10], g_shell.rollText[15]);
  for (int slot = 0; slot < game::kRollLines; ++slot) {
    EXPECT_EQ(g_shell.rollY[slot], 480) << slot;
    // 80 Shift-JIS bytes at most: a double-byte character is at most 3 UTF-8 bytes.
    EXPECT_LT(std::strlen(g_shell.rollText[slot]), static_cast<std::size_t>(game::kRollLineBytes));
  }
}

TEST_F(ShellStaffRollTest, EndsInFrame4241AndReturnsToTheSelect) {
  ASSERT_EQ(RunToEnd(4240), -1);
  EXPECT_EQ(g_shell.rollY[29], -19);
  EXPECT_EQ(g_shell.musicFlag, 1);
  game::RunStaffRoll();
  EXPECT_EQ(g_shell.scene, game::kSceneSelect);
  EXPECT_EQ(g_shell.fade, 0);
  EXPECT_EQ(g_shell.musicFlag, 0);
  EXPECT_EQ(g_shell.rollY[29], -20);
  EXPECT_TRUE(LoggedEvents("sound").empty());
  EXPECT_TRUE(LoggedEvents("music").empty());
}

// Line k first moves in frame 1 + 129k; an empty slot keeps its place in the chain.
TEST_F(ShellStaffRollTest, EachLineFollowsThePreviousOne129PixelsBehind) {
  int frame = 0;
  for (int k : {0, 1, 3, 4, 29}) {
    const int firstMove = 1 + 129 * k;
    while (frame < firstMove - 1) {
      game::RunStaffRoll();
      ++frame;
    }
    EXPECT_EQ(g_shell.rollY[k], 480) << "line " << k << " before frame " << firstMove;
    game::RunStaffRoll();
    ++frame;
    EXPECT_EQ(g_shell.rollY[k], 479) << "line " << k << " in frame " << firstMove;
    if (k > 0) {
      EXPECT_EQ(g_shell.rollY[k] - g_shell.rollY[k - 1], 129) << k;
    }
  }
  EXPECT_EQ(g_shell.rollY[4] - g_shell.rollY[2], 258);
}

TEST_F(ShellStaffRollTest, DrawsWhiteTextOnlyWhereTheFirstLineIs) {
  SetDrawBrightness(255, 255, 255);
  for (int frame = 0; frame < 40; ++frame) {
    ClearScreen();
    game::RunStaffRoll();
  }
  ASSERT_EQ(g_shell.rollY[0], 440);
  const std::uint32_t* picture = HeadlessDrawingPicture();
  int whiteInLine = 0, litElsewhere = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::uint32_t p = picture[y * kScreenWidth + x] & 0xFFFFFF;
      const bool inLine = y >= 438 && y < 460 && x >= 20;
      if (inLine && p == 0xFFFFFF) ++whiteInLine;
      if (!inLine && p != 0) ++litElsewhere;
    }
  }
  EXPECT_GT(whiteInLine, 20);
  EXPECT_EQ(litElsewhere, 0);
}

// Clearing the last stage again in the same run shows the whole roll again instead of ending at once.
TEST_F(ShellStaffRollTest, ASecondEntryPlaysTheRollAgainFromTheBottom) {
  ASSERT_EQ(RunToEnd(5000), 4241);
  g_shell.scene = game::kSceneStaffRoll;
  g_shell.fade = 0;
  game::RunStaffRoll();
  EXPECT_EQ(g_shell.rollY[0], 479);
  EXPECT_EQ(g_shell.rollY[1], 480);
  EXPECT_EQ(g_shell.rollY[29], 480);
  EXPECT_EQ(g_shell.scene, game::kSceneStaffRoll);
  EXPECT_EQ(RunToEnd(5000), 4240);
}

}  // namespace
