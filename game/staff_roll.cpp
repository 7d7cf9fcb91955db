// The staff roll after the last stage: thirty lines of white text rising one after the other.
#include <cstdio>

#include "game/game.h"

namespace game {

namespace {

inline constexpr std::int32_t kRollFollowY = 350;           // the next line starts once this one is here
inline constexpr std::int32_t kRollEndY = -20;              // the roll ends when the last line is here
inline constexpr int kRollLastLine = 29;
inline constexpr int kRollTextX = 20;

// Slot by slot; slots not listed stay empty and keep their place in the chain as a blank gap.
// The credits name what this game is really made of: its own team for music, sounds and pictures,
// and the open components it runs on.
struct RollLine {
  int slot;
  const char* text;
};
constexpr RollLine kRollCredits[] = {
    {0, "この度は"},
    {1, "ヌベラシューターをダウンロードいただき、"},
    {2, "ありがとうございます。"},
    {4, "音楽："},
    {5, "ヌベラシューター制作チーム"},
    {6, "効果音："},
    {7, "ヌベラシューター制作チーム"},
    {9, "プレイ協力："},
    {10, "SDL (Simple DirectMedia Layer)"},
    {11, "FluidSynth"},
    {12, "TimGM6mb サウンドフォント"},
    {14, "改良意見協力："},
    {15, "SDL (Simple DirectMedia Layer)"},
    {16, "デバック協力："},
    {17, "GoogleTest"},
    {18, "画像制作："},
    {19, "ヌベラシューター制作チーム"},
    {20, "とにかく協力："},
    {21, "IPAフォント"},
    {23, "スタッフロールを最後まで見ていただき、"},
    {24, "ありがとうございました。"},
    {25, "各ステージに、まだいろんな種類のステージがあります。"},
    {26, "ぜひ、プレイしてみてくださいね！"},
    {27, "（全２８種類）"},
    {29, "最終更新日：2009年5月24日"},
};

void PlaceRollAtBottom() {
  for (int i = 0; i < kRollLines; ++i) g_shell.rollY[i] = kRollStartY;
}

}  // namespace

void FillStaffRoll() {
  for (int i = 0; i < kRollLines; ++i) g_shell.rollText[i][0] = '\0';
  for (const RollLine& line : kRollCredits) {
    std::snprintf(g_shell.rollText[line.slot], sizeof g_shell.rollText[line.slot], "%s", line.text);
  }
  PlaceRollAtBottom();
}

void RunStaffRoll() {
  // The roll is left only by reaching its end, so a last line already past the end means this is a new
  // entry (the last stage cleared again): it plays again from the bottom instead of ending at once.
  if (g_shell.rollY[kRollLastLine] <= kRollEndY) PlaceRollAtBottom();

  if (AdvanceRoll(g_shell.rollText, g_shell.rollY, kRollLines, kRollLastLine, kRollFollowY))
    ChangeScene(kSceneSelect, SelectMusic::kRestart);
}

bool AdvanceRoll(char (*text)[kRollLineBytes], std::int32_t* y, int lines, int lastLine, std::int32_t followY) {
  y[0] -= 1;
  for (int i = 0; i < lines; ++i) {
    DrawText(kRollTextX, y[i], text[i], g_assets.white, 0);
    if (y[i] <= followY && i < lines - 1) y[i + 1] -= 1;
  }
  return y[lastLine] <= kRollEndY;
}

}  // namespace game
