// The set panel (F6): stages from the stage folder gathered into a set, ordered, renamed, removed, titled,
// test-played one by one or as a whole, and exported as one file (or a set file imported to go on with).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/stage_folder.h"
#include "common/stage_set.h"
#include "editor/editor.h"
#include "game/play/set_look.h"
#include "game/play/stage_prompt.h"
#include "ui/fit_text.h"
#include "ui/line_input.h"
#include "ui/ui_text.h"

namespace editor {

EditorSet g_set;

namespace {

constexpr Color kKeyColor = 0x90D8FF;

constexpr int kPanelLeft = 10, kPanelTop = 30, kPanelRight = 629, kPanelBottom = 449;
constexpr int kRowsTop = 116;
constexpr int kRowHeight = 22;
constexpr int kVisibleRows = 12;
constexpr int kPromptY = 396;
// Where the names end: the title and author before the count and file column, a stage's name before its
// speed, the file name before the panel's edge.
constexpr int kRightColumnX = 330;
constexpr int kRowDetailX = 400;
constexpr int kNameGap = 12;
// The stage list of the add prompt, over the panel's rows.
constexpr play::StagePromptPanel kAddList = {35, 110, 560, 270};

bool Pressed(int key) { return KeyPressed(g_editor.input.keys, key); }
bool ShiftHeld() {
  return KeyHeld(g_editor.input.keys, Key::kLeftShift) || KeyHeld(g_editor.input.keys, Key::kRightShift);
}

// A line of the panel: `format` with a name for its %s (after `number` for a %d before it; a second %s, the
// file's extension, is left empty), the name shortened so that the line ends before `right`.
char g_line[3 * kSetTextBytes];
char g_fitted[kSetTextBytes + 8];
void FormatNameLine(const char* format, int number, const char* name) {
  if (number >= 0) {
    std::snprintf(g_line, sizeof g_line, format, number, name);
  } else {
    std::snprintf(g_line, sizeof g_line, format, name, "");
  }
}
void DrawNameLine(int x, int y, int right, ui::TextId format, const char* name, int number = -1) {
  FormatNameLine(ui::Text(format), number, "");
  ui::FitText(name, right - x - GetTextWidth(g_line), GetTextWidth, g_fitted, sizeof g_fitted);
  FormatNameLine(ui::Text(format), number, g_fitted);
  DrawText(x, y, g_line, play::kSetTextColor, play::kSetEdgeColor);
}

void DrawRow(int index, int y) {
  const StageSetEntry& entry = g_set.set.stages[index];
  if (index == g_set.cursor) {
    DrawBox(kPanelLeft + 12, y - 2, kPanelRight - 12, y + kRowHeight - 4, play::kSetHighlightColor, 1);
  }
  DrawNameLine(kPanelLeft + 20, y, kRowDetailX - kNameGap, ui::TextId::kPanelRow, entry.name, index + 1);
  const EditorStageFile& r = entry.record;
  const bool known = r.ballSpeed >= kStageSpeedMin && r.ballSpeed <= kStageSpeedMax;
  DrawTextFormat(kRowDetailX, y, play::kSetTextColor, ui::Text(ui::TextId::kPanelSpeedPaddle),
                 known ? ui::Text(kSpeedLabels[r.ballSpeed - kStageSpeedMin]) : ui::Text(ui::TextId::kUnknownValue),
                 static_cast<int>(r.paddleIndex));
}

// The panel as it stands; the lines of keys only while no prompt is over them.
void DrawSetPanel(bool withKeys) {
  DrawImage(0, 0, EditorBackgroundInUse(g_editor.pictures), 0);
  DrawBox(kPanelLeft, kPanelTop, kPanelRight, kPanelBottom, play::kSetFrameColor, 1);
  DrawBox(kPanelLeft + 2, kPanelTop + 2, kPanelRight - 2, kPanelBottom - 2, play::kSetPanelColor, 1);
  const StageSet& set = g_set.set;
  DrawText(kPanelLeft + 16, kPanelTop + 8, ui::Text(ui::TextId::kPanelHeading), play::kSetHeadColor,
           play::kSetEdgeColor);
  const int nameRight = kRightColumnX - kNameGap;
  DrawNameLine(kPanelLeft + 16, kPanelTop + 32, nameRight, ui::TextId::kPanelTitle, set.title);
  DrawNameLine(kPanelLeft + 16, kPanelTop + 52, nameRight, ui::TextId::kPanelAuthor, set.author);
  char file[kSetTextBytes + 8];
  std::snprintf(file, sizeof file, "%s%s", g_set.fileName, g_set.fileName[0] != '\0' ? ".set" : "");
  DrawNameLine(kRightColumnX, kPanelTop + 52, kPanelRight - 16, ui::TextId::kPanelFile, file);
  DrawTextFormat(kRightColumnX, kPanelTop + 32, play::kSetTextColor, ui::Text(ui::TextId::kPanelCount),
                 static_cast<int>(set.count), kSetMaxStages);
  if (set.count == 0) {
    DrawText(kPanelLeft + 20, kRowsTop, ui::Text(ui::TextId::kPanelEmpty), play::kSetTextColor, play::kSetEdgeColor);
  }
  const int first = std::max(0, static_cast<int>(g_set.cursor) - (kVisibleRows - 1));
  for (int row = 0; row < kVisibleRows && first + row < set.count; ++row) DrawRow(first + row, kRowsTop + kRowHeight * row);
  if (!withKeys) return;
  DrawText(kPanelLeft + 16, 388, ui::Text(ui::TextId::kPanelKeys1), kKeyColor, play::kSetEdgeColor);
  DrawText(kPanelLeft + 16, 408, ui::Text(ui::TextId::kPanelKeys2), kKeyColor, play::kSetEdgeColor);
  DrawText(kPanelLeft + 16, 428, ui::Text(ui::TextId::kPanelKeys3), kKeyColor, play::kSetEdgeColor);
}

// The panel, a line saying what is asked, and the line input; with a stage list for `stages`. False when
// Escape cancelled.
bool AskLine(const char* what, bool stages, char (&typed)[kInputTextBufferSize], const InputList* list = nullptr) {
  DrawSetPanel(false);
  DrawText(kPanelLeft + 16, kPromptY, what, play::kSetHeadColor, play::kSetEdgeColor);
  DrawText(kPanelLeft + 16, kPromptY + 22, ui::Text(ui::TextId::kPromptCancelHint), play::kSetTextColor,
           play::kSetEdgeColor);
  FlipScreen();
  typed[0] = '\0';
  const int confirmed =
      stages ? play::AskStageName(kNameInputX, kNameInputY, kNameMaxBytes, typed, kInputTextBufferSize, 1,
                                  g_editor.pictures.tiles, kAddList)
             : InputText(kNameInputX, kNameInputY, kSetTextMaxSjisBytes, typed, kInputTextBufferSize, 1, list);
  typed[kInputTextBufferSize - 1] = '\0';
  return confirmed == 1;
}

// A stage file of the folder, by the name the prompt gave, after the highlighted stage.
void AddStage() {
  if (g_set.set.count >= kSetMaxStages) {
    ShowMessageBox(ui::Text(ui::TextId::kCaptionError), ui::Text(ui::TextId::kPanelFull), MessageIcon::kError);
    return;
  }
  char typed[kInputTextBufferSize];
  if (!AskLine(ui::Text(ui::TextId::kPanelAddPrompt), true, typed)) return;
  char path[kFilePathSize];
  EditorStageFile record;
  SetAllCellsEmpty(record);
  record.ballSpeed = kStageSpeedMin;
  record.paddleIndex = kStagePaddleMin;
  if (!IsSetStageName(typed) || !MakeStagePath(typed, path, sizeof path) || !ReadStageFile(path, record)) {
    ShowMessageBox(ui::Text(ui::TextId::kCaptionError), ui::Text(ui::TextId::kEditorOpenFailed), MessageIcon::kError);
    return;
  }
  // Only what the editor itself paints goes into a set, so that every player's reader takes it.
  StageSet probe;
  ClearStageSet(probe);
  probe.count = 1;
  std::memcpy(probe.stages[0].name, typed, std::strlen(typed));
  probe.stages[0].record = record;
  std::uint8_t scratch[kSetHeaderBytes + kSetEntryBytes + 4];
  if (EncodeStageSet(probe, scratch, sizeof scratch) == 0) {
    ShowMessageBox(ui::Text(ui::TextId::kCaptionError), ui::Text(ui::TextId::kPanelNotPaintable), MessageIcon::kError);
    return;
  }
  StageSet& set = g_set.set;
  const int at = set.count == 0 ? 0 : g_set.cursor + 1;
  std::memmove(set.stages + at + 1, set.stages + at, sizeof(StageSetEntry) * static_cast<std::size_t>(set.count - at));
  set.stages[at] = probe.stages[0];
  ++set.count;
  g_set.cursor = at;
}

void RemoveStage() {
  StageSet& set = g_set.set;
  if (set.count == 0) return;
  char question[kSetTextBytes + 128];
  std::snprintf(question, sizeof question, ui::Text(ui::TextId::kPanelRemoveQuestion), set.stages[g_set.cursor].name);
  if (AskQuestion(ui::Text(ui::TextId::kCaptionRemove), question) != QuestionAnswer::kYes) return;
  const int at = g_set.cursor;
  std::memmove(set.stages + at, set.stages + at + 1, sizeof(StageSetEntry) * static_cast<std::size_t>(set.count - at - 1));
  --set.count;
  std::memset(&set.stages[set.count], 0, sizeof(StageSetEntry));
  g_set.cursor = std::clamp<std::int32_t>(g_set.cursor, 0, std::max(0, set.count - 1));
}

void RenameStage() {
  if (g_set.set.count == 0) return;
  char typed[kInputTextBufferSize];
  if (!AskLine(ui::Text(ui::TextId::kPanelRenamePrompt), false, typed)) return;
  if (!IsSetStageName(typed)) {
    ShowMessageBox(ui::Text(ui::TextId::kCaptionError), ui::Text(ui::TextId::kPanelBadName), MessageIcon::kError);
    return;
  }
  char(&name)[kSetTextBytes] = g_set.set.stages[g_set.cursor].name;
  std::memset(name, 0, sizeof name);
  std::memcpy(name, typed, std::strlen(typed));
}

void SetText(const char* what, char (&field)[kSetTextBytes]) {
  char typed[kInputTextBufferSize];
  if (!AskLine(what, false, typed)) return;
  // The line input keeps to 40 Shift-JIS bytes and drops control characters, so what it gives fits.
  if (!IsSetText(typed)) return;
  std::memset(field, 0, sizeof field);
  std::memcpy(field, typed, std::strlen(typed));
}

void MoveStage(int step) {
  StageSet& set = g_set.set;
  const int from = g_set.cursor;
  const int to = from + step;
  if (to < 0 || to >= set.count) return;
  std::swap(set.stages[from], set.stages[to]);
  g_set.cursor = to;
}

// The set as last exported or imported (empty at start): what the question before quitting compares with.
StageSet g_setKept;
StageSet g_existing;

void MarkSetKept() { g_setKept = g_set.set; }

// The path of a set file for a typed name; none for a name with a separator, or for an empty one, whose file
// ".set" would be hidden and whose name stands for "no set".
bool SetFilePath(const char* typed, char (&path)[kFilePathSize]) {
  return typed[0] != '\0' && MakeSetPath(typed, path, sizeof path);
}

// True when the set was written.
bool ExportSet() {
  if (g_set.set.count == 0) {
    ShowMessageBox(ui::Text(ui::TextId::kCaptionError), ui::Text(ui::TextId::kPanelNothingToExport),
                   MessageIcon::kError);
    return false;
  }
  char typed[kInputTextBufferSize];
  if (!AskLine(ui::Text(ui::TextId::kPanelExportPrompt), false, typed)) return false;
  char path[kFilePathSize];
  if (!SetFilePath(typed, path)) {
    ShowMessageBox(ui::Text(ui::TextId::kCaptionError), ui::Text(ui::TextId::kPanelExportFailed), MessageIcon::kError);
    return false;
  }
  // Another set of that name is replaced only when the designer says so.
  if (ReadStageSetFile(path, g_existing) != SetReadResult::kMissing &&
      AskQuestion(ui::Text(ui::TextId::kCaptionExport), ui::Text(ui::TextId::kPanelOverwrite)) !=
          QuestionAnswer::kYes) {
    return false;
  }
  if (!WriteStageSetFile(path, g_set.set)) {
    ShowMessageBox(ui::Text(ui::TextId::kCaptionError), ui::Text(ui::TextId::kPanelExportFailed), MessageIcon::kError);
    return false;
  }
  std::memset(g_set.fileName, 0, sizeof g_set.fileName);
  std::memcpy(g_set.fileName, typed, std::strlen(typed));
  MarkSetKept();
  ShowMessageBox(ui::Text(ui::TextId::kCaptionExport), ui::Text(ui::TextId::kPanelExported), MessageIcon::kInformation);
  return true;
}

// The folder's sets beside the prompt: their file names, titles and counts.
SetListing g_listing;
InputListEntry g_listEntries[kSetListMaxEntries];
char g_listDetails[kSetListMaxEntries][3 * kSetTextBytes];

void ImportSet() {
  // The set in the panel is replaced: changes not exported are asked about first.
  if (!ConfirmLeavingSet(ui::Text(ui::TextId::kCaptionImport))) return;
  ListSetFolder(g_listing);
  const InputList list = {g_listEntries,
                          g_listing.count,
                          kAddList.x,
                          kAddList.y,
                          kAddList.width,
                          kAddList.height,
                          ui::Text(ui::TextId::kStageSets),
                          ui::Text(ui::TextId::kPanelNoSets)};
  // Title and author share the row, each shortened as far as it must be, so the count always shows.
  const char* detail = ui::Text(ui::TextId::kPanelImportDetail);
  char title[kSetTextBytes + 8];
  char author[kSetTextBytes + 8];
  for (int i = 0; i < g_listing.count; ++i) {
    const SetListEntry& entry = g_listing.entries[i];
    std::snprintf(g_listDetails[i], sizeof g_listDetails[i], detail, "", "", static_cast<int>(entry.count));
    ui::FitTwoTexts(entry.title, entry.author, InputListTextWidth(list) - CanvasTextWidth(g_listDetails[i]),
                    CanvasTextWidth, title, sizeof title, author, sizeof author);
    std::snprintf(g_listDetails[i], sizeof g_listDetails[i], detail, title, author, static_cast<int>(entry.count));
    g_listEntries[i] = InputListEntry{entry.fileName, g_listDetails[i], nullptr};
  }
  char typed[kInputTextBufferSize];
  if (!AskLine(ui::Text(ui::TextId::kPanelImportPrompt), false, typed, &list)) return;
  char path[kFilePathSize];
  if (!SetFilePath(typed, path) || ReadStageSetFile(path, g_set.set) != SetReadResult::kRead) {
    ShowMessageBox(ui::Text(ui::TextId::kCaptionError), ui::Text(ui::TextId::kPanelImportFailed), MessageIcon::kError);
    return;
  }
  std::memset(g_set.fileName, 0, sizeof g_set.fileName);
  std::memcpy(g_set.fileName, typed, std::strlen(typed));
  g_set.cursor = 0;
  MarkSetKept();
  ShowMessageBox(ui::Text(ui::TextId::kCaptionImport), ui::Text(ui::TextId::kPanelImported), MessageIcon::kInformation);
}

}  // namespace

void RunSetPanel() {
  StageSet& set = g_set.set;
  if (Pressed(Key::kUp)) {
    if (ShiftHeld()) {
      MoveStage(-1);
    } else if (g_set.cursor > 0) {
      --g_set.cursor;
    }
  }
  if (Pressed(Key::kDown)) {
    if (ShiftHeld()) {
      MoveStage(1);
    } else if (g_set.cursor < set.count - 1) {
      ++g_set.cursor;
    }
  }
  DrawSetPanel(true);
  if (Pressed(Key::kA)) {
    AddStage();
  } else if (Pressed(Key::kD)) {
    RemoveStage();
  } else if (Pressed(Key::kR)) {
    RenameStage();
  } else if (Pressed(Key::kT)) {
    SetText(ui::Text(ui::TextId::kPanelTitlePrompt), set.title);
  } else if (Pressed(Key::kW)) {
    SetText(ui::Text(ui::TextId::kPanelAuthorPrompt), set.author);
  } else if (Pressed(Key::kE)) {
    ExportSet();
  } else if (Pressed(Key::kI)) {
    ImportSet();
  } else if ((Pressed(Key::kReturn) || Pressed(Key::kF5)) && set.count > 0) {
    g_set.playing = -1;
    StartTestPlayOf(set.stages[g_set.cursor].record);
  } else if (Pressed(Key::kF7) && set.count > 0) {
    StartTestPlayOf(set.stages[0].record);
    g_set.playing = 0;
  }
}

void OpenSetInPanel(const char* name) {
  char path[kFilePathSize];
  if (!MakeSetPath(name, path, sizeof path) || ReadStageSetFile(path, g_set.set) != SetReadResult::kRead) {
    ShowMessageBox(ui::Text(ui::TextId::kCaptionError), ui::Text(ui::TextId::kPanelImportFailed), MessageIcon::kError);
    return;
  }
  std::memset(g_set.fileName, 0, sizeof g_set.fileName);
  std::memcpy(g_set.fileName, name, std::strlen(name));
  g_set.cursor = 0;
  g_set.open = true;
  MarkSetKept();
  ShowMessageBox(ui::Text(ui::TextId::kCaptionImport), ui::Text(ui::TextId::kPanelImported), MessageIcon::kInformation);
}

bool IsSetDirty() { return std::memcmp(&g_set.set, &g_setKept, sizeof(StageSet)) != 0; }

bool ConfirmLeavingSet(const char* caption) {
  if (!IsSetDirty()) return true;
  switch (AskQuestion(caption, ui::Text(ui::TextId::kPanelExportQuestion))) {
    case QuestionAnswer::kYes:
      return ExportSet();
    case QuestionAnswer::kNo:
      return true;
    case QuestionAnswer::kCancel:
      break;
  }
  return false;
}

void ResetSetPanel() {
  g_set = EditorSet{};
  g_set.playing = -1;
  MarkSetKept();
}

bool PlayNextSetStage() {
  const int next = g_set.playing + 1;
  if (g_set.playing < 0 || next >= g_set.set.count) return false;
  // The high score of the run's tests carries on over the set.
  StartTestPlayOf(g_set.set.stages[next].record);
  g_set.playing = next;
  return true;
}

}  // namespace editor
