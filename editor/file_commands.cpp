// The toolbar: New, Save, Open and Clear, and the current file's name under the panel.
#include <cstdio>

#include "editor/editor.h"

namespace editor {

namespace {

constexpr const char* kOpenErrorText =
    "データが開けません。ファイル名の入力を誤った可能性があるか、ファイルが存在しません。";
constexpr const char* kSaveErrorText =
    "データのファイル名が見つからないため、データが書き込めません。一度新規作成をしてください。";

enum class Command { kNone, kNew, kSave, kOpen };

constexpr Color kPromptEdge = 0x200A14;
constexpr Color kPromptHalo = 0xFFF4DC;

// The prompt's red lines lie over the painted grid: a dark edge and a light halo around it keep them readable
// on any tile, red ones too.
void DrawPromptLine(int x, int y, const char* text) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (dx != 0 || dy != 0) DrawText(x + dx, y + dy, text, kPromptHalo, kPromptHalo);
    }
  }
  DrawText(x, y, text, g_editor.red, kPromptEdge);
}

// Shows the prompt over the frame, flips it and asks for a name. False when Escape cancelled.
bool AskForName(const char* firstLine, const char* inputLabel, char (&typed)[kInputTextBufferSize]) {
  DrawPromptLine(50, 280, firstLine);
  DrawPromptLine(50, 300, "ESCでキャンセル可能です。");
  DrawText(455, 456, inputLabel, g_editor.white, 0);
  FlipScreen();
  typed[0] = '\0';
  const int confirmed = InputText(kNameInputX, kNameInputY, kNameMaxBytes, typed, kInputTextBufferSize, 1);
  typed[kInputTextBufferSize - 1] = '\0';
  return confirmed == 1;
}

// The name is kept as typed (".dat" is always added, even twice); a name holding a separator would reach
// outside the stage folder, so it is shown but no file is ever read or written through it.
void TakeFileName(const char* typed) {
  EditorFile& f = g_file;
  std::snprintf(f.fileName, sizeof f.fileName, "%s.dat", typed);
  const bool fits = MakeStagePath(typed, f.filePath, sizeof f.filePath);
  f.hasPath = true;
  f.pathUsable = fits && !StageNameHasSeparator(typed);
}

void RunNew() {
  char typed[kInputTextBufferSize];
  if (!AskForName("新規ファイル名を入力してください！", "新規ファイル名を入力", typed)) return;
  TakeFileName(typed);
  SetAllCellsEmpty(g_editor.stage);
  CommitStageChange();
}

void RunOpen() {
  char typed[kInputTextBufferSize];
  if (!AskForName("ファイル名を入力してください！", "開くファイル名を入力", typed)) return;
  TakeFileName(typed);
  // A failed read leaves the record untouched; a short file replaces only its leading part.
  if (!g_file.pathUsable || !ReadStageFile(g_file.filePath, g_editor.stage)) {
    ShowMessageBox("エラー", kOpenErrorText, MessageIcon::kError);
    return;
  }
  CommitStageChange();
  ShowMessageBox("開く", "データが正常に開かれました。", MessageIcon::kInformation);
}

// The new file is written beside the old one and renamed over it, so a failure leaves the old file whole.
void RunSave() {
  if (!g_file.hasPath || !g_file.pathUsable || !WriteStageFile(g_file.filePath, g_editor.stage)) {
    ShowMessageBox("エラー", kSaveErrorText, MessageIcon::kError);
    return;
  }
  ShowMessageBox("保存", "データが、エディタデータフォルダ内に正常に保存されました。", MessageIcon::kInformation);
}

}  // namespace

void RunToolbar() {
  Command chosen = Command::kNone;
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
  }

  switch (chosen) {
    case Command::kNone:
      DrawText(455, 436, "ファイル名：", g_editor.white, 0);
      if (g_file.fileName[0] != '\0') DrawTextFormat(455, 456, g_editor.white, "%s", g_file.fileName);
      break;
    case Command::kNew:
      CloseCarriedStroke();
      RunNew();
      break;
    case Command::kSave:
      RunSave();
      break;
    case Command::kOpen:
      CloseCarriedStroke();
      RunOpen();
      break;
  }
}

}  // namespace editor
