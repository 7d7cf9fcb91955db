// The toolbar: New, Save, Open and Clear, Save As and the test play, their keys, the question about unsaved
// changes, and the current file's name under the panel.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "editor/editor.h"
#include "game/play/stage_prompt.h"
#include "ui/fit_text.h"
#include "ui/ui_text.h"

namespace editor {

namespace {

constexpr ui::TextId kOpenErrorText = ui::TextId::kEditorOpenFailed;
constexpr ui::TextId kSaveErrorText = ui::TextId::kEditorNoFileName;
constexpr ui::TextId kSaveAsErrorText = ui::TextId::kEditorSaveAsFailed;
constexpr ui::TextId kSavedText = ui::TextId::kEditorSaved;
constexpr ui::TextId kUnsavedQuestion = ui::TextId::kUnsavedQuestion;

enum class Command { kNone, kNew, kSave, kOpen, kSaveAs, kTest };

char g_shownName[kFileNameSize + 8];  // the file's name as the line under "ファイル名：" shows it

constexpr Color kPromptEdge = 0x200A14;
constexpr Color kPromptHalo = 0xFFF4DC;

// The stage list of the name prompts: over the grid's upper part, above the prompt's red lines.
constexpr play::StagePromptPanel kPromptList = {35, 30, 380, 240};

// The prompt's red lines lie over the painted grid: a dark edge and a light halo around it keep them readable
// on any tile, red ones too. Latin letters are too thin for both (the edge fills their small counters), so
// other languages get the halo alone as the edge.
void DrawPromptLine(int x, int y, const char* text) {
  if (std::strcmp(ui::CurrentLanguage(), "ja") != 0) {
    DrawText(x, y, text, g_editor.red, kPromptHalo);
    return;
  }
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (dx != 0 || dy != 0) DrawText(x + dx, y + dy, text, kPromptHalo, kPromptHalo);
    }
  }
  DrawText(x, y, text, g_editor.red, kPromptEdge);
}

// Shows the prompt over the editor's screen, flips it and asks for a name, with the stage folder listed.
// False when Escape cancelled.
bool AskForName(const char* firstLine, const char* inputLabel, char (&typed)[kInputTextBufferSize]) {
  // A question or another prompt may have come first in this frame: the prompt shows over the editor alone.
  DrawEditorScreen();
  DrawPromptLine(50, 280, firstLine);
  DrawPromptLine(50, 300, ui::Text(ui::TextId::kPromptCancelHint));
  DrawText(455, 456, inputLabel, g_editor.white, 0);
  FlipScreen();
  typed[0] = '\0';
  const int confirmed = play::AskStageName(kNameInputX, kNameInputY, kNameMaxBytes, typed, kInputTextBufferSize, 1,
                                           g_editor.pictures.tiles, kPromptList);
  typed[kInputTextBufferSize - 1] = '\0';
  return confirmed == 1;
}

// The name is kept as typed (".dat" is always added, even twice); a name holding a separator would reach
// outside the stage folder, so it is shown but no file is ever read or written through it. True when the
// path may be used.
bool NameFile(const char* typed, char (&fileName)[kFileNameSize], char (&filePath)[kFilePathSize]) {
  std::snprintf(fileName, sizeof fileName, "%s.dat", typed);
  const bool fits = MakeStagePath(typed, filePath, sizeof filePath);
  return fits && !StageNameHasSeparator(typed);
}

// New and Open take the typed name whatever comes of the file; the file there is not the stage's own until
// it is read or written.
void TakeFileName(const char* typed) {
  g_file.pathUsable = NameFile(typed, g_file.fileName, g_file.filePath);
  g_file.hasPath = true;
  g_file.pathOwned = false;
}

// A save replaces a file that is not the stage's own only when the designer says so: a name typed or picked
// from the list may be another stage's. The stage's own file is saved again without asking. Only a regular
// file at the name holds someone's work: a link is replaced itself (its target is never written), and a
// folder or anything else is not replaced at all, which the save's own error says.
bool MayWriteStageFile(const char* path) {
  if (g_file.pathOwned && std::strcmp(path, g_file.filePath) == 0) return true;
  struct stat status;
  if (lstat(path, &status) != 0 || !S_ISREG(status.st_mode)) return true;
  return AskQuestion(ui::Text(ui::TextId::kCaptionSaveFile), ui::Text(ui::TextId::kPanelOverwrite)) ==
         QuestionAnswer::kYes;
}

void MarkStageSaved() { g_file.saved = g_editor.stage; }

void ShowSaved() { ShowMessageBox(ui::Text(ui::TextId::kCaptionSaveFile), ui::Text(kSavedText), MessageIcon::kInformation); }

// Writes the record to the current file. The new file is written beside the old one and renamed over it,
// so a failure leaves the old file whole.
bool SaveToCurrentFile() {
  const bool usable = g_file.hasPath && g_file.pathUsable;
  if (usable && !MayWriteStageFile(g_file.filePath)) return false;
  if (!usable || !WriteStageFile(g_file.filePath, g_editor.stage)) {
    ShowMessageBox(ui::Text(ui::TextId::kCaptionError), ui::Text(kSaveErrorText), MessageIcon::kError);
    return false;
  }
  g_file.pathOwned = true;
  MarkStageSaved();
  ShowSaved();
  return true;
}

// Asks a name and writes the record there; only a written file becomes the current one. The grid stays.
bool SaveAs() {
  char typed[kInputTextBufferSize];
  if (!AskForName(ui::Text(ui::TextId::kSaveAsPrompt), ui::Text(ui::TextId::kSaveAsLabel), typed)) return false;
  char fileName[kFileNameSize];
  char filePath[kFilePathSize];
  const bool usable = NameFile(typed, fileName, filePath);
  // いいえ or キャンセル to replacing another file: nothing is written, and the stage keeps its name.
  if (usable && !MayWriteStageFile(filePath)) return false;
  if (!usable || !WriteStageFile(filePath, g_editor.stage)) {
    ShowMessageBox(ui::Text(ui::TextId::kCaptionError), ui::Text(kSaveAsErrorText), MessageIcon::kError);
    return false;
  }
  std::memcpy(g_file.fileName, fileName, sizeof fileName);
  std::memcpy(g_file.filePath, filePath, sizeof filePath);
  g_file.hasPath = true;
  g_file.pathUsable = true;
  g_file.pathOwned = true;
  MarkStageSaved();
  ShowSaved();
  return true;
}

// A command that replaces the grid ends a rectangle being dragged: it would land on the new grid.
void DropRectStroke() { g_editor.rect.active = false; }

void RunNew() {
  if (!ConfirmLeavingChanges(ui::Text(ui::TextId::kCaptionNew))) return;
  char typed[kInputTextBufferSize];
  if (!AskForName(ui::Text(ui::TextId::kNewPrompt), ui::Text(ui::TextId::kNewLabel), typed)) return;
  TakeFileName(typed);
  DropRectStroke();
  SetAllCellsEmpty(g_editor.stage);
  CommitStageChange();
  MarkStageSaved();
}

void RunOpen() {
  if (!ConfirmLeavingChanges(ui::Text(ui::TextId::kCaptionOpen))) return;
  char typed[kInputTextBufferSize];
  if (!AskForName(ui::Text(ui::TextId::kOpenPrompt), ui::Text(ui::TextId::kOpenLabel), typed)) return;
  OpenStageNamed(typed);
}

// Ctrl+N, Ctrl+S, Ctrl+O and Ctrl+Shift+S act as the buttons and Save As (Ctrl+S too before the stage has
// a name), F5 starts the test play; each on the press of its letter.
Command ShortcutCommand() {
  const KeyHoldCounters& keys = g_editor.input.keys;
  if (KeyPressed(keys, Key::kF5)) return Command::kTest;
  const bool ctrl = KeyHeld(keys, Key::kLeftCtrl) || KeyHeld(keys, Key::kRightCtrl);
  if (!ctrl) return Command::kNone;
  const bool shift = KeyHeld(keys, Key::kLeftShift) || KeyHeld(keys, Key::kRightShift);
  // A stage never named has no file to save to: Ctrl+S asks the name, as Save As does.
  if (KeyPressed(keys, Key::kS)) return shift || !g_file.hasPath ? Command::kSaveAs : Command::kSave;
  if (shift) return Command::kNone;
  if (KeyPressed(keys, Key::kN)) return Command::kNew;
  if (KeyPressed(keys, Key::kO)) return Command::kOpen;
  return Command::kNone;
}

}  // namespace

void OpenStageNamed(const char* name) {
  TakeFileName(name);
  // A failed read leaves the record untouched; a short file replaces only its leading part.
  if (!g_file.pathUsable || !ReadStageFile(g_file.filePath, g_editor.stage)) {
    ShowMessageBox(ui::Text(ui::TextId::kCaptionError), ui::Text(kOpenErrorText), MessageIcon::kError);
    return;
  }
  g_file.pathOwned = true;
  DropRectStroke();
  CommitStageChange();
  MarkStageSaved();
  ShowMessageBox(ui::Text(ui::TextId::kCaptionOpen), ui::Text(ui::TextId::kEditorOpened), MessageIcon::kInformation);
}

bool IsDirty() { return std::memcmp(&g_editor.stage, &g_file.saved, sizeof(EditorStageFile)) != 0; }

bool ConfirmLeavingChanges(const char* caption) {
  if (!IsDirty()) return true;
  switch (AskQuestion(caption, ui::Text(kUnsavedQuestion))) {
    case QuestionAnswer::kYes:
      // With no file to save to, the name is asked first, as Save As does.
      return g_file.hasPath && g_file.pathUsable ? SaveToCurrentFile() : SaveAs();
    case QuestionAnswer::kNo:
      return true;
    case QuestionAnswer::kCancel:
      break;
  }
  return false;
}

void RunToolbar() {
  Command chosen = Command::kNone;
  bool clicked = true;
  if (PointerHits(kNewButton)) {
    chosen = Command::kNew;
  } else if (PointerHits(kSaveButton)) {
    chosen = Command::kSave;
  } else if (PointerHits(kOpenButton)) {
    chosen = Command::kOpen;
  } else if (PointerHits(kClearButton)) {
    CloseCarriedStroke();
    SetAllCellsEmpty(g_editor.stage);
    CommitStageChange();
  } else if (PointerHits(kTestButton)) {
    chosen = Command::kTest;
  } else {
    clicked = false;
  }
  if (!clicked) chosen = ShortcutCommand();

  switch (chosen) {
    case Command::kNone:
      DrawText(455, 436, ui::Text(ui::TextId::kFileNameLabel), g_editor.white, 0);
      // A long name is shortened to the window's edge rather than cut off by it.
      if (g_file.fileName[0] != '\0') {
        DrawTextFormat(455, 456, g_editor.white, "%s",
                       ui::FitText(g_file.fileName, kScreenWidth - 455 - 4, GetTextWidth, g_shownName,
                                   sizeof g_shownName));
      }
      break;
    case Command::kNew:
      CloseCarriedStroke();
      RunNew();
      break;
    case Command::kSave:
      SaveToCurrentFile();
      break;
    case Command::kOpen:
      CloseCarriedStroke();
      RunOpen();
      break;
    case Command::kSaveAs:
      SaveAs();
      break;
    case Command::kTest:
      StartTestPlay();
      break;
  }
}

}  // namespace editor
