// The stage sets in the game: the list of the folder's sets, a set played stage after stage, and its roll.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/game.h"
#include "game/play/set_look.h"
#include "ui/ui_text.h"

namespace game {

SetPlay g_sets;

namespace {


constexpr int kPanelLeft = 20, kPanelTop = 20, kPanelRight = 619, kPanelBottom = 459;
constexpr int kRowsTop = 62;
constexpr int kRowHeight = 45;
constexpr int kRowTextX = 62;
constexpr int kShotsAfterGameOver = 10;

// A set's roll: its lines follow one another closely, so it is over in a few seconds.
constexpr std::int32_t kSetRollFollowY = kRollStartY - 40;
constexpr int kSetRollLastLine = 6;

bool Pressed(int scanCode) { return KeyPressed(g_shell.input.keys, scanCode); }
bool PadPressed(int button) { return play::PadPressed(g_shell.input, button); }

void KeepCursorInList() {
  const int count = g_sets.listing.count;
  g_sets.cursor = std::clamp<std::int32_t>(g_sets.cursor, 0, count > 0 ? count - 1 : 0);
}

void DrawSetRow(const SetListEntry& entry, int y, bool highlighted) {
  if (highlighted) {
    DrawBox(kPanelLeft + 16, y - 3, kPanelRight - 16, y + kRowHeight - 6, play::kSetHighlightColor, 1);
    DrawText(kPanelLeft + 22, y, "→", play::kSetTextColor, play::kSetEdgeColor);
  }
  DrawText(kRowTextX, y, entry.title[0] != '\0' ? entry.title : ui::Text(ui::TextId::kSetNoTitle), play::kSetHeadColor,
           play::kSetEdgeColor);
  const SetProgressEntry* progress = FindSetProgress(entry.fileName, false);
  const int cleared = progress != nullptr ? std::min<std::int32_t>(progress->cleared, entry.count) : 0;
  const int best = progress != nullptr ? progress->best : 0;
  char line[3 * kSetTextBytes + 128];
  std::snprintf(line, sizeof line, ui::Text(ui::TextId::kSetRowDetail), entry.author, static_cast<int>(entry.count),
                cleared, static_cast<int>(entry.count), best);
  DrawText(kRowTextX, y + 20, line, play::kSetTextColor, play::kSetEdgeColor);
}

void DrawSetList() {
  DrawBox(kPanelLeft, kPanelTop, kPanelRight, kPanelBottom, play::kSetFrameColor, 1);
  DrawBox(kPanelLeft + 2, kPanelTop + 2, kPanelRight - 2, kPanelBottom - 2, play::kSetPanelColor, 1);
  DrawText(kPanelLeft + 20, kPanelTop + 12, ui::Text(ui::TextId::kStageSets), play::kSetHeadColor, play::kSetEdgeColor);
  const SetListing& listing = g_sets.listing;
  if (listing.count == 0) {
    DrawText(kRowTextX, kRowsTop + 10, ui::Text(ui::TextId::kSetListEmpty1), play::kSetTextColor, play::kSetEdgeColor);
    DrawText(kRowTextX, kRowsTop + 30, ui::Text(ui::TextId::kSetListEmpty2), play::kSetTextColor, play::kSetEdgeColor);
  }
  const int first = std::max(0, static_cast<int>(g_sets.cursor) - (kSetListVisible - 1));
  for (int row = 0; row < kSetListVisible && first + row < listing.count; ++row) {
    DrawSetRow(listing.entries[first + row], kRowsTop + kRowHeight * row, first + row == g_sets.cursor);
  }
  if (listing.pastLimit > 0) {
    DrawTextFormat(kRowTextX, kPanelBottom - 66, play::kSetTextColor, ui::Text(ui::TextId::kSetListMore),
                   listing.pastLimit);
  }
  if (listing.leftOut > 0) {
    DrawTextFormat(kRowTextX, kPanelBottom - 46, play::kSetTextColor, ui::Text(ui::TextId::kSetListUnreadable),
                   listing.leftOut);
  }
  DrawText(kPanelLeft + 20, kPanelBottom - 26, ui::Text(ui::TextId::kSetListKeys), play::kSetHeadColor,
           play::kSetEdgeColor);
}

// The highlighted set read again from its file (it may have changed since the list was made) and started.
void StartSet(int index) {
  const SetListEntry& entry = g_sets.listing.entries[index];
  char path[kSetTextBytes + 64];
  if (!MakeSetPath(entry.fileName, path, sizeof path) ||
      ReadStageSetFile(path, g_sets.set) != SetReadResult::kRead) {
    ShowMessageBox(ui::Text(ui::TextId::kCaptionError), ui::Text(ui::TextId::kSetOpenFailed), MessageIcon::kError);
    ListSetFolder(g_sets.listing);
    KeepCursorInList();
    return;
  }
  std::memcpy(g_sets.fileName, entry.fileName, sizeof g_sets.fileName);
  g_sets.stage = 0;
  g_sets.runScore = 0;
  ChangeScene(kSceneSetNext, SelectMusic::kKeep);
}

void FillSetRoll() {
  FillSetRollText();
  for (std::int32_t& y : g_sets.rollY) y = kRollStartY;
}

}  // namespace

void FillSetRollText() {
  for (auto& line : g_sets.rollText) line[0] = '\0';
  const StageSet& set = g_sets.set;
  std::snprintf(g_sets.rollText[0], sizeof g_sets.rollText[0], ui::Text(ui::TextId::kSetRollTitle), set.title);
  std::snprintf(g_sets.rollText[1], sizeof g_sets.rollText[1], ui::Text(ui::TextId::kSetRollAuthor), set.author);
  std::snprintf(g_sets.rollText[3], sizeof g_sets.rollText[3], ui::Text(ui::TextId::kSetRollCleared),
                static_cast<int>(set.count));
  std::snprintf(g_sets.rollText[4], sizeof g_sets.rollText[4], ui::Text(ui::TextId::kSetRollScore),
                static_cast<int>(g_sets.runScore));
  std::snprintf(g_sets.rollText[6], sizeof g_sets.rollText[6], "%s", ui::Text(ui::TextId::kSetRollThanks));
}

void OpenSetList() {
  ListSetFolder(g_sets.listing);
  KeepCursorInList();
  ChangeScene(kSceneSetList, SelectMusic::kKeep);
}

void RunSetListScene() {
  play::FadeInStep(g_shell.fade);
  StartSelectMusicOnce();
  DrawImage(0, 0, play::PictureInUse(g_assets.selectBackground, g_assets.english.selectBackground), 0);
  const int count = g_sets.listing.count;
  if ((Pressed(Key::kUp) || PadPressed(PadButton::kUp)) && g_sets.cursor > 0) --g_sets.cursor;
  if ((Pressed(Key::kDown) || PadPressed(PadButton::kDown)) && g_sets.cursor < count - 1) ++g_sets.cursor;
  DrawSetList();
  if (Pressed(Key::kSpace) || Pressed(Key::kBackspace) || PadPressed(PadButton::kB)) {
    ChangeScene(kSceneSelect, SelectMusic::kKeep);
  } else if ((Pressed(Key::kReturn) || PadPressed(PadButton::kA)) && count > 0) {
    StartSet(g_sets.cursor);
  }
}

void RunSetNextScene() {
  const int index = g_sets.stage;
  if (index < 0 || index >= g_sets.set.count) {
    ChangeScene(kSceneSetList, SelectMusic::kRestart);
    return;
  }
  ChangeScene(kSceneSetStage, SelectMusic::kKeep);
  PlaySound(g_assets.stageStartSound, kPlayWait, kPlayFromStart);
  StopMusic(g_assets.selectMusic);
  ResetStageCounters();
  CopyStageFileToGrid(g_sets.set.stages[index].record, g_play.grid);
  play::ResetBallPool(g_play);
}

void RunSetRoll() {
  if (AdvanceRoll(g_sets.rollText, g_sets.rollY, kSetRollLines, kSetRollLastLine, kSetRollFollowY))
    ChangeScene(kSceneSetList, SelectMusic::kRestart);
}

void EndClearedSetStage() {
  const std::int64_t total = static_cast<std::int64_t>(g_sets.runScore) + std::max<std::int32_t>(g_play.score, 0);
  g_sets.runScore = static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX));
  SetProgressEntry* entry = FindSetProgress(g_sets.fileName, true);
  if (entry != nullptr) {
    entry->cleared = std::max<std::int32_t>(entry->cleared, g_sets.stage + 1);
    entry->best = std::max(entry->best, g_sets.runScore);
    if (g_sets.progress.locked == 0 && !WriteSetProgress()) {
      ShowMessageBox(ui::Text(ui::TextId::kCaptionError), ui::Text(ui::TextId::kSetProgressSaveFailed),
                     MessageIcon::kError);
    }
  }
  ++g_sets.stage;
  if (g_sets.stage < g_sets.set.count) {
    ChangeScene(kSceneSetNext, SelectMusic::kKeep);
  } else {
    FillSetRoll();
    ChangeScene(kSceneSetRoll, SelectMusic::kKeep);
  }
}

void EndLostSetStage() {
  // A set is a campaign of its own: losing one of its stages leaves the built-in stages' progress alone.
  g_save.shotsLeft = kShotsAfterGameOver;
  ChangeScene(kSceneSetList, SelectMusic::kRestart);
}

}  // namespace game
