// The staff roll after the last stage: thirty lines of white text rising one after the other.
#include <cstdio>

#include "game/game.h"
#include "ui/ui_text.h"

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
  ui::TextId text;
};
constexpr RollLine kRollCredits[] = {
    {0, ui::TextId::kRollThanks1},
    {1, ui::TextId::kRollThanks2},
    {2, ui::TextId::kRollThanks3},
    {4, ui::TextId::kRollMusic},
    {5, ui::TextId::kRollTeam},
    {6, ui::TextId::kRollSounds},
    {7, ui::TextId::kRollTeam},
    {9, ui::TextId::kRollPlayHelp},
    {10, ui::TextId::kRollSdl},
    {11, ui::TextId::kRollFluidSynth},
    {12, ui::TextId::kRollSoundFont},
    {14, ui::TextId::kRollIdeas},
    {15, ui::TextId::kRollSdl},
    {16, ui::TextId::kRollDebugging},
    {17, ui::TextId::kRollGoogleTest},
    {18, ui::TextId::kRollPictures},
    {19, ui::TextId::kRollTeam},
    {20, ui::TextId::kRollAllRound},
    {21, ui::TextId::kRollFont},
    {23, ui::TextId::kRollEnd1},
    {24, ui::TextId::kRollEnd2},
    {25, ui::TextId::kRollMore1},
    {26, ui::TextId::kRollMore2},
    {27, ui::TextId::kRollMore3},
    {29, ui::TextId::kRollUpdated},
};

void PlaceRollAtBottom() {
  for (int i = 0; i < kRollLines; ++i) g_shell.rollY[i] = kRollStartY;
}

}  // namespace

void FillStaffRollText() {
  for (int i = 0; i < kRollLines; ++i) g_shell.rollText[i][0] = '\0';
  for (const RollLine& line : kRollCredits) {
    std::snprintf(g_shell.rollText[line.slot], sizeof g_shell.rollText[line.slot], "%s", ui::Text(line.text));
  }
}

void FillStaffRoll() {
  FillStaffRollText();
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
