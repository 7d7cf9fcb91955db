// The stage sets in the game: the list of the folder's sets, a set played stage after stage, and its roll.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/game.h"
#include "game/play/set_look.h"
#include "ui/fit_text.h"
#include "ui/text_layout.h"
#include "ui/ui_text.h"

namespace game {

SetPlay g_sets;

namespace {

constexpr int kPanelLeft = 20, kPanelTop = 20, kPanelRight = 619, kPanelBottom = 459;
constexpr int kHeadingY = kPanelTop + 12;
constexpr int kRowsTop = 62;
constexpr int kRowHeight = 45;
constexpr int kRowTextX = 62;
constexpr int kRowRight = kPanelRight - 16;
// Room for a row's lines: from their left edge to the scroll marks at the row's right end.
constexpr int kScrollMarkX = kRowRight - 22;
constexpr int kRowTextWidth = kScrollMarkX - 6 - kRowTextX;
static_assert(kRowTextWidth == kSetRowTextWidth);
// The notes and the keys line stand below the last row, so no note is drawn over a row.
constexpr int kRowsBottom = kRowsTop + kRowHeight * kSetListVisible;
constexpr int kNotesY = kRowsBottom + 4;
constexpr int kNoteHeight = 20;
constexpr int kKeysY = kPanelBottom - 26;
static_assert(kNotesY + 2 * kNoteHeight <= kKeysY, "the notes overlap the keys line");
constexpr int kShotsAfterGameOver = 10;
// A held Up or Down (or D-pad) moves on by itself after this many frames, then every few frames.
constexpr std::int32_t kRepeatDelayFrames = 20;
constexpr std::int32_t kRepeatEveryFrames = 3;

// A set's roll: its lines follow one another closely, so it is over in a few seconds.
constexpr std::int32_t kSetRollFollowY = kRollStartY - 40;
constexpr int kSetRollLastLine = 6;

bool Pressed(int scanCode) { return KeyPressed(g_shell.input.keys, scanCode); }
bool PadPressed(int button) { return play::PadPressed(g_shell.input, button); }

// Pressed in this frame, or held long enough to repeat.
bool Stepping(std::int32_t frames) {
  return frames == 1 || (frames > kRepeatDelayFrames && (frames - kRepeatDelayFrames) % kRepeatEveryFrames == 0);
}
bool KeyStepping(int scanCode) { return Stepping(g_shell.input.keys.count[scanCode]); }
bool PadStepping(int button) { return Stepping(g_shell.input.pad.buttons[button]); }

// The cursor within the list, and the rows shown scrolled so that it is among them.
void KeepCursorInList() {
  const int count = g_sets.listing.count;
  g_sets.cursor = std::clamp<std::int32_t>(g_sets.cursor, 0, count > 0 ? count - 1 : 0);
  if (g_sets.cursor < g_sets.top) g_sets.top = g_sets.cursor;
  if (g_sets.cursor >= g_sets.top + kSetListVisible) g_sets.top = g_sets.cursor - (kSetListVisible - 1);
  g_sets.top = std::clamp<std::int32_t>(g_sets.top, 0, std::max(0, count - kSetListVisible));
}

void DrawSetRow(const SetListEntry& entry, int y, bool highlighted) {
  if (highlighted) {
    DrawBox(kPanelLeft + 16, y - 3, kRowRight, y + kRowHeight - 6, play::kSetHighlightColor, 1);
    DrawText(kPanelLeft + 22, y, "→", play::kSetTextColor, play::kSetEdgeColor);
  }
  const SetProgressEntry* progress = FindSetProgress(entry.fileName, false);
  const int cleared = progress != nullptr ? std::min<std::int32_t>(progress->cleared, entry.count) : 0;
  const int best = progress != nullptr ? progress->best : 0;
  static char title[3 * kSetTextBytes];
  static char detail[3 * kSetTextBytes + 128];
  FormatSetRow(entry, cleared, best, kRowTextWidth, title, detail);
  DrawText(kRowTextX, y, title, play::kSetHeadColor, play::kSetEdgeColor);
  DrawText(kRowTextX, y + 20, detail, play::kSetTextColor, play::kSetEdgeColor);
}

void DrawSetList() {
  DrawBox(kPanelLeft, kPanelTop, kPanelRight, kPanelBottom, play::kSetFrameColor, 1);
  DrawBox(kPanelLeft + 2, kPanelTop + 2, kPanelRight - 2, kPanelBottom - 2, play::kSetPanelColor, 1);
  const char* heading = ui::Text(ui::TextId::kStageSets);
  DrawText(kPanelLeft + 20, kHeadingY, heading, play::kSetHeadColor, play::kSetEdgeColor);
  // Where help is, at the heading's right end.
  const char* help = ui::Text(ui::TextId::kHelpKeyHint);
  DrawText(kRowRight - GetTextWidth(help), kHeadingY, help, play::kSetTextColor, play::kSetEdgeColor);
  const SetFolderListing& listing = g_sets.listing;
  if (listing.count == 0) {
    DrawText(kRowTextX, kRowsTop + 10, ui::Text(ui::TextId::kSetListEmpty1), play::kSetTextColor, play::kSetEdgeColor);
    DrawText(kRowTextX, kRowsTop + 30, ui::Text(ui::TextId::kSetListEmpty2), play::kSetTextColor, play::kSetEdgeColor);
  } else {
    // Which set of how many is highlighted, beside the heading.
    DrawTextFormat(kPanelLeft + 20 + GetTextWidth(heading) + 16, kHeadingY, play::kSetTextColor,
                   ui::Text(ui::TextId::kSetListPosition), static_cast<int>(g_sets.cursor) + 1, listing.count);
  }
  const int first = g_sets.top;
  for (int row = 0; row < kSetListVisible && first + row < listing.count; ++row) {
    DrawSetRow(listing.entries[first + row], kRowsTop + kRowHeight * row, first + row == g_sets.cursor);
  }
  // Marks where more rows lie above or below those shown.
  if (first > 0) DrawText(kScrollMarkX, kRowsTop, "↑", play::kSetHeadColor, play::kSetEdgeColor);
  if (first + kSetListVisible < listing.count) {
    DrawText(kScrollMarkX, kRowsBottom - kRowHeight + 20, "↓", play::kSetHeadColor, play::kSetEdgeColor);
  }
  int noteY = kNotesY;
  if (listing.pastLimit > 0) {
    DrawTextFormat(kRowTextX, noteY, play::kSetTextColor, ui::Text(ui::TextId::kSetListMore), listing.pastLimit);
    noteY += kNoteHeight;
  }
  if (listing.leftOut > 0) {
    DrawTextFormat(kRowTextX, noteY, play::kSetTextColor, ui::Text(ui::TextId::kSetListUnreadable),
                   listing.leftOut);
  }
  DrawText(kPanelLeft + 20, kKeysY, ui::Text(ui::TextId::kSetListKeys), play::kSetHeadColor, play::kSetEdgeColor);
}

// The highlighted set read again from its file (it may have changed since the list was made) and started:
// from its first stage, or, when the player left it part-way and chooses so, from the first stage not yet
// cleared with that run's score.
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
  std::int32_t stage = 0;
  std::int32_t score = 0;
  const int resume = SetResumeStage(entry.fileName, g_sets.set.count);
  if (resume > 0) {
    char question[512];
    std::snprintf(question, sizeof question, ui::Text(ui::TextId::kSetContinueQuestion), resume + 1,
                  static_cast<int>(g_sets.set.count));
    switch (AskQuestion(ui::Text(ui::TextId::kStageSets), question)) {
      case QuestionAnswer::kYes: {
        stage = resume;
        const SetProgressEntry* progress = FindSetProgress(entry.fileName, false);
        score = progress != nullptr ? progress->resumeScore : 0;
        break;
      }
      case QuestionAnswer::kNo:
        break;
      case QuestionAnswer::kCancel:
        return;
    }
  }
  std::memcpy(g_sets.fileName, entry.fileName, sizeof g_sets.fileName);
  g_sets.stage = stage;
  g_sets.runScore = score;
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

void FormatSetRow(const SetListEntry& entry, int cleared, int best, int width, char (&title)[3 * kSetTextBytes],
                  char (&detail)[3 * kSetTextBytes + 128]) {
  ui::FitText(entry.title[0] != '\0' ? entry.title : ui::Text(ui::TextId::kSetNoTitle), width,
                          GetTextWidth, title, sizeof title);
  const int stages = static_cast<int>(entry.count);
  std::snprintf(detail, sizeof detail, ui::Text(ui::TextId::kSetRowDetail), entry.author, stages, cleared, stages,
                best);
  if (GetTextWidth(detail) <= width) return;
  // The counts always show: the author gives up what the line lacks.
  std::snprintf(detail, sizeof detail, ui::Text(ui::TextId::kSetRowDetail), "", stages, cleared, stages, best);
  char author[3 * kSetTextBytes];
  ui::FitText(entry.author, width - GetTextWidth(detail), GetTextWidth, author, sizeof author);
  std::snprintf(detail, sizeof detail, ui::Text(ui::TextId::kSetRowDetail), author, stages, cleared, stages, best);
}

int SetResumeStage(const char* fileName, int stages) {
  const SetProgressEntry* progress = FindSetProgress(fileName, false);
  if (progress == nullptr || progress->cleared <= 0 || progress->cleared >= stages) return -1;
  return progress->cleared;
}

void OpenSetList() {
  ListSetFolder(g_sets.listing);
  KeepCursorInList();
  ChangeScene(kSceneSetList, SelectMusic::kKeep);
}

void StepSetListEscape() {
  g_sets.backRequested = 0;
  if (g_shell.scene != kSceneSetList || g_shell.still.help != 0 || IsWindowActive() == 0) return;
  if (!Pressed(Key::kEscape)) return;
  g_sets.backRequested = 1;
  play::SwallowEscape(g_shell.still, g_shell.input);
}

void RunSetListScene() {
  play::FadeInStep(g_shell.fade);
  StartSelectMusicOnce();
  DrawImage(0, 0, play::PictureInUse(g_assets.selectBackground, g_assets.english.selectBackground), 0);
  const int count = g_sets.listing.count;
  // Up and Down a row, Left and Right a page; held, they go on by themselves.
  int step = 0;
  if (KeyStepping(Key::kUp) || PadStepping(PadButton::kUp)) step -= 1;
  if (KeyStepping(Key::kDown) || PadStepping(PadButton::kDown)) step += 1;
  if (KeyStepping(Key::kLeft) || PadStepping(PadButton::kLeft)) step -= kSetListVisible;
  if (KeyStepping(Key::kRight) || PadStepping(PadButton::kRight)) step += kSetListVisible;
  if (step != 0) {
    g_sets.cursor += step;
    KeepCursorInList();
  }
  DrawSetList();
  if (g_sets.backRequested != 0 || Pressed(Key::kSpace) || Pressed(Key::kBackspace) || PadPressed(PadButton::kB)) {
    g_sets.backRequested = 0;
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
    // Where a continued run starts, with the score of the run that got there (the better of two that did).
    const std::int32_t reached = g_sets.stage + 1;
    if (reached > entry->cleared) {
      entry->cleared = reached;
      entry->resumeScore = g_sets.runScore;
    } else if (reached == entry->cleared) {
      entry->resumeScore = std::max(entry->resumeScore, g_sets.runScore);
    }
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
