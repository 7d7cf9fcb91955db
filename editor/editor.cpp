// The editor's start-up, its frame loop and everything the mouse does outside the toolbar.
#include "editor/editor.h"

#include <algorithm>
#include <iterator>

#include "common/binary_file.h"
#include "common/stage_folder.h"
#include "common/working_folder.h"
#include "ui/asset_report.h"
#include "ui/still.h"
#include "ui/ui_text.h"

namespace editor {

EditorState g_editor;
EditorFile g_file;
UndoHistory g_history;
TestPlay g_test;

namespace {

constexpr int kSoundBuffers = 3;  // as the game loads them
constexpr ui::TextId kQuitCaption = ui::TextId::kCaptionQuit;

// The test button, in the toolbar's own look: a raised face lit from the top left, dark lettering.
constexpr Color kTestButtonFace = 0x48AE4C;
constexpr Color kTestButtonLight = 0xCEF4B0;
constexpr Color kTestButtonShade = 0x14462A;
constexpr Color kTestButtonInk = 0x0E0C1C;
// The rectangle being dragged: where it will paint, or where it will erase.
constexpr Color kRectPaintColor = 0xFFE060;
constexpr Color kRectEraseColor = 0xFF5050;

// The ring around the chosen speed and paddle buttons, two pixels wide just outside the button.
constexpr Color kChosenRingColor = 0xFFFFFF;
constexpr Color kChosenRingShade = 0x0E0C1C;

// Draws a code's picture; codes without a sheet cell (read from a file) draw nothing.
void DrawCode(int x, int y, TileCode code) {
  const int cell = EditorSheetCell(code);
  if (cell < 0 || cell >= kTileSheetCells) return;
  DrawImage(x, y, g_editor.pictures.tiles[cell], 1);
}

int PaletteX(int i) { return kPaletteLeft + kCellPixels * (i % kPaletteColumns); }
int PaletteY(int i) { return kPaletteTop + kCellPixels * (i / kPaletteColumns); }

bool IsPaletteCode(TileCode code) {
  return std::find(std::begin(kPaletteCodes), std::end(kPaletteCodes), code) != std::end(kPaletteCodes);
}

void DrawPalette() {
  for (int i = 0; i < kPaletteCount; ++i) DrawCode(PaletteX(i), PaletteY(i), kPaletteCodes[i]);
}

void DrawPaddlePicture() {
  const std::int32_t index = g_editor.stage.paddleIndex;
  if (index < kStagePaddleMin || index > kStagePaddleMax) return;
  DrawImage(kPaddlePictureX, kPaddlePictureY, g_editor.pictures.paddles[index], 1);
}

void RunPaddleChoices() {
  for (int i = 0; i < kPaddleChoices; ++i) {
    if (!PointerHits(kPaddleChoiceRects[i])) continue;
    CloseCarriedStroke();
    g_editor.stage.paddleIndex = kStagePaddleMin + i;
    CommitStageChange();
  }
}

void DrawSpeedLabel() {
  const std::int32_t speed = g_editor.stage.ballSpeed;
  if (speed >= kStageSpeedMin && speed <= kStageSpeedMax) {
    DrawText(545, 315, ui::Text(kSpeedLabels[speed - kStageSpeedMin]), g_editor.white, 0);
  }
}

void DrawChosenRing(const Rect& r) {
  DrawBox(r.left - 1, r.top - 1, r.right + 1, r.bottom + 1, kChosenRingColor, 0);
  DrawBox(r.left - 2, r.top - 2, r.right + 2, r.bottom + 2, kChosenRingColor, 0);
  DrawBox(r.left - 3, r.top - 3, r.right + 3, r.bottom + 3, kChosenRingShade, 0);
}

// The speed and paddle buttons say which one the stage has: a file may hold others, which ring none.
void DrawChosenButtons() {
  const std::int32_t speed = g_editor.stage.ballSpeed;
  if (speed >= kStageSpeedMin && speed <= kStageSpeedMax) DrawChosenRing(kSpeedChoiceRects[speed - kStageSpeedMin]);
  const std::int32_t paddle = g_editor.stage.paddleIndex;
  if (paddle >= kStagePaddleMin && paddle <= kStagePaddleMax) {
    DrawChosenRing(kPaddleChoiceRects[paddle - kStagePaddleMin]);
  }
}

void RunSpeedChoices() {
  for (int i = 0; i < kSpeedChoices; ++i) {
    if (!PointerHits(kSpeedChoiceRects[i])) continue;
    CloseCarriedStroke();
    g_editor.stage.ballSpeed = kStageSpeedMin + i;
    CommitStageChange();
  }
  DrawSpeedLabel();
}

void RunPaletteChoices() {
  for (int i = 0; i < kPaletteCount; ++i) {
    const Rect cell = {PaletteX(i), PaletteY(i), PaletteX(i) + kCellPixels - 1, PaletteY(i) + kCellPixels - 1};
    if (PointerHits(cell)) g_editor.selectedCode = kPaletteCodes[i];
  }
}

bool IsEditableCell(int column, int row) {
  return column >= kEditableColumnFirst && column <= kEditableColumnLast && row >= kEditableRowFirst &&
         row <= kEditableRowLast;
}

// The grid cell under the pointer, kept within the grid.
void PointerCell(std::int32_t& column, std::int32_t& row) {
  column = std::clamp<std::int32_t>(g_editor.input.mouseX / kCellPixels, 0, kGridColumns - 1);
  row = std::clamp<std::int32_t>(g_editor.input.mouseY / kCellPixels, 0, kGridRows - 1);
}

// A right click on the grid takes the code under the pointer, when the palette offers it: an empty cell, or
// a code only a file can hold, picks nothing.
void RunPick() {
  if (!play::RightButtonDown(g_editor.input) || !PointerInside(kGridArea)) return;
  std::int32_t column = 0;
  std::int32_t row = 0;
  PointerCell(column, row);
  const TileCode code = g_editor.stage.cells[StageFileIndex(column, row)];
  if (IsPaletteCode(code)) g_editor.selectedCode = code;
}

TileCode PaintedCode() { return g_editor.mode == EditMode::kAdd ? g_editor.selectedCode : kTileEmpty; }

// The rectangle's editable cells take the painted code, as one undo step.
void ApplyRect(const RectStroke& rect) {
  CloseCarriedStroke();
  const int left = std::min(rect.anchorColumn, rect.column);
  const int right = std::max(rect.anchorColumn, rect.column);
  const int top = std::min(rect.anchorRow, rect.row);
  const int bottom = std::max(rect.anchorRow, rect.row);
  for (int column = left; column <= right; ++column) {
    for (int row = top; row <= bottom; ++row) {
      if (IsEditableCell(column, row)) g_editor.stage.cells[StageFileIndex(column, row)] = PaintedCode();
    }
  }
  CommitStageChange();
}

// Shift held as the left button goes down on the grid starts a rectangle; releasing the button applies it.
void RunRectStroke() {
  EditorState& e = g_editor;
  RectStroke& rect = e.rect;
  const bool down = play::LeftButtonDown(e.input);
  if (!rect.active) {
    const bool pressed = down && (e.previousButtons & play::kLeftButton) == 0;
    const bool shift = KeyHeld(e.input.keys, Key::kLeftShift) || KeyHeld(e.input.keys, Key::kRightShift);
    if (!pressed || !shift || !PointerInside(kGridArea)) return;
    rect.active = true;
    PointerCell(rect.anchorColumn, rect.anchorRow);
  }
  PointerCell(rect.column, rect.row);
  if (!down) {
    rect.active = false;
    ApplyRect(rect);
  }
}

// While a rectangle is dragged: the picture it will paint, framed; in erase mode, its frame alone.
void DrawRectPreview() {
  const RectStroke& rect = g_editor.rect;
  if (!rect.active) return;
  const int left = std::min(rect.anchorColumn, rect.column);
  const int right = std::max(rect.anchorColumn, rect.column);
  const int top = std::min(rect.anchorRow, rect.row);
  const int bottom = std::max(rect.anchorRow, rect.row);
  const bool add = g_editor.mode == EditMode::kAdd;
  if (add) {
    for (int column = left; column <= right; ++column) {
      for (int row = top; row <= bottom; ++row) {
        if (IsEditableCell(column, row)) DrawCode(kCellPixels * column, kCellPixels * row, g_editor.selectedCode);
      }
    }
  }
  const Color color = add ? kRectPaintColor : kRectEraseColor;
  DrawBox(kCellPixels * left, kCellPixels * top, kCellPixels * (right + 1) - 1, kCellPixels * (bottom + 1) - 1, color,
          0);
  DrawBox(kCellPixels * left + 1, kCellPixels * top + 1, kCellPixels * (right + 1) - 2, kCellPixels * (bottom + 1) - 2,
          color, 0);
}

void DrawGridCells() {
  for (int column = 0; column < kGridColumns; ++column) {
    for (int row = 0; row < kGridRows; ++row) {
      DrawCode(kCellPixels * column, kCellPixels * row, g_editor.stage.cells[StageFileIndex(column, row)]);
    }
  }
}

// Column by column, as the record lies; each cell is edited before it is drawn, so paint shows at once.
// A rectangle being dragged paints nothing until it is released.
void RunGridPass() {
  RunRectStroke();
  for (int column = 0; column < kGridColumns; ++column) {
    for (int row = 0; row < kGridRows; ++row) {
      const int x = kCellPixels * column;
      const int y = kCellPixels * row;
      TileCode& cell = g_editor.stage.cells[StageFileIndex(column, row)];
      if (!g_editor.rect.active && IsEditableCell(column, row) &&
          PointerHits({x, y, x + kCellPixels - 1, y + kCellPixels - 1})) {
        cell = PaintedCode();
      }
      DrawCode(x, y, cell);
    }
  }
  DrawRectPreview();
}

void DrawSelection() {
  DrawText(455, 250, ui::Text(ui::TextId::kSelectedLabel), g_editor.white, 0);
  DrawCode(525, 245, g_editor.selectedCode);
}

void DrawModeText() {
  const char* text = g_editor.mode == EditMode::kAdd ? ui::Text(ui::TextId::kModeAdd) : ui::Text(ui::TextId::kModeErase);
  DrawText(455, 45, text, g_editor.white, 0);
}

void RunModeButtons() {
  if (PointerHits(kAddButton)) g_editor.mode = EditMode::kAdd;
  if (PointerHits(kEraseButton)) g_editor.mode = EditMode::kErase;
}

constexpr ui::HelpLine kHelpLines[] = {
    {ui::TextId::kKeyLeftClick, ui::TextId::kHelpPaint},
    {ui::TextId::kKeyRightClick, ui::TextId::kHelpPick},
    {ui::TextId::kKeyPalette, ui::TextId::kHelpPalette},
    {ui::TextId::kKeyAddErase, ui::TextId::kHelpAddErase},
    {ui::TextId::kKeyTopButtons, ui::TextId::kHelpButtons},
    {ui::TextId::kKeyUndoRedo, ui::TextId::kHelpUndo},
    {ui::TextId::kKeyF6, ui::TextId::kHelpSets},
    {ui::TextId::kKeyEditorSound, ui::TextId::kHelpEditorSound},
    {ui::TextId::kKeyEsc, ui::TextId::kHelpQuitEditor},
};
static_assert(sizeof kHelpLines / sizeof kHelpLines[0] <= ui::kHelpLinesMax);
constexpr ui::HelpPage kHelpPage = {ui::TextId::kHelpSceneEditor, kHelpLines,
                                      sizeof kHelpLines / sizeof kHelpLines[0]};

void DrawTestButton() {
  const Rect& r = kTestButton;
  DrawBox(r.left, r.top, r.right, r.bottom, kTestButtonShade, 1);
  DrawBox(r.left, r.top, r.right - 1, r.bottom - 1, kTestButtonLight, 1);
  DrawBox(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1, kTestButtonFace, 1);
  DrawText(r.left + 11, r.top + 3, ui::Text(ui::TextId::kTestButton), kTestButtonInk, 0);
}

// Escape ends the editor whenever it is down, as long as nothing is unsaved; with unsaved changes each
// press asks first, and a key still held after キャンセル asks nothing more.
bool EscapeEndsEditor() {
  const KeyHoldCounters& keys = g_editor.input.keys;
  if (!KeyHeld(keys, Key::kEscape)) return false;
  if (!IsDirty() && !IsSetDirty()) return true;
  // The stage first, then the set; キャンセル to either keeps the editor open.
  return KeyPressed(keys, Key::kEscape) && ConfirmLeavingChanges(ui::Text(kQuitCaption)) &&
         ConfirmLeavingSet(ui::Text(kQuitCaption));
}

// On the screens the editor adds, Escape goes back one step: the test play to where it was started from (the
// editing or the set panel), the set panel to the editing. The help page over them keeps its own keys. True
// when this frame's Escape has been taken so; the press is swallowed until it is let go, so it quits nothing.
bool EscapeGoesBack() {
  if (!KeyPressed(g_editor.input.keys, Key::kEscape) || g_editor.still.help != 0) return false;
  if (g_test.active) {
    EndTestPlay();
  } else if (g_set.open) {
    g_set.open = false;
  } else {
    return false;
  }
  play::SwallowEscape(g_editor.still, g_editor.input);
  return true;
}

}  // namespace

bool PointerInside(const Rect& r) {
  const play::FrameInput& in = g_editor.input;
  return in.mouseX >= r.left && in.mouseX <= r.right && in.mouseY >= r.top && in.mouseY <= r.bottom;
}

bool PointerHits(const Rect& r) { return play::LeftButtonDown(g_editor.input) && PointerInside(r); }

void DrawEditorScreen() {
  ClearScreen();
  DrawImage(0, 0, EditorBackgroundInUse(g_editor.pictures), 0);
  DrawPalette();
  DrawPaddlePicture();
  DrawSpeedLabel();
  DrawChosenButtons();
  DrawGridCells();
  DrawSelection();
  DrawModeText();
  DrawTestButton();
}

void ResetEditorState() {
  EditorState& e = g_editor;
  SetAllCellsEmpty(e.stage);
  e.stage.ballSpeed = kStageSpeedMin;
  e.stage.paddleIndex = kStagePaddleMin;
  e.selectedCode = 0;
  e.mode = EditMode::kAdd;
  e.input = play::FrameInput{};
  e.still = play::StandStill{};
  e.previousButtons = 0;
  e.rect = RectStroke{};
  e.white = 0;
  e.red = 0;
  e.blue = 0;
  e.pictures.background = kInvalidHandle;
  for (int& h : e.pictures.tiles) h = kInvalidHandle;
  for (int& h : e.pictures.paddles) h = kInvalidHandle;
  e.pictures.stageBackground = kInvalidHandle;
  for (int& h : e.pictures.endPictures) h = kInvalidHandle;
  e.pictures.backgroundEnglish = kInvalidHandle;
  e.pictures.stageBackgroundEnglish = kInvalidHandle;
  for (int& h : e.pictures.endPicturesEnglish) h = kInvalidHandle;
  e.sounds = EditorSounds{kInvalidHandle, kInvalidHandle, kInvalidHandle};
  g_file.fileName[0] = '\0';
  g_file.filePath[0] = '\0';
  g_file.hasPath = false;
  g_file.pathUsable = false;
  g_file.pathOwned = false;
  g_file.saved = e.stage;
  g_test = TestPlay{};
  ResetSetPanel();
  ResetUndoHistory();
}

void LoadEditorPictures() {
  EditorPictures& p = g_editor.pictures;
  p.background = LoadImage(NUBERA_ASSET_FOLDER "\\edhaikei01.png", 0);
  LoadImageSheet(NUBERA_ASSET_FOLDER "\\burokku01.png", kTileSheetCells, 10, 10, kCellPixels, kCellPixels, p.tiles, 0);
  LoadImageSheet(NUBERA_ASSET_FOLDER "\\zibunn.png", kPaddleSheetCells, 1, kPaddleSheetCells, 100, 25, p.paddles, 0);
  p.stageBackground = LoadImage(NUBERA_ASSET_FOLDER "\\senntou07.png", 0);
  LoadImageSheet(NUBERA_ASSET_FOLDER "\\kuria.png", play::kEndPictureCells, 1, play::kEndPictureCells, 640, 200,
                 p.endPictures, 0);
  p.backgroundEnglish = play::LoadEnglishImage(NUBERA_ASSET_FOLDER "\\edhaikei01.png", p.background);
  p.stageBackgroundEnglish = play::LoadEnglishImage(NUBERA_ASSET_FOLDER "\\senntou07.png", p.stageBackground);
  play::LoadEnglishImageSheet(NUBERA_ASSET_FOLDER "\\kuria.png", p.endPictures[0], play::kEndPictureCells, 1,
                              play::kEndPictureCells, 640, 200, p.endPicturesEnglish);
  EditorSounds& s = g_editor.sounds;
  s.bounce = LoadSound(NUBERA_ASSET_FOLDER "\\koukaonn01.wav", kSoundBuffers, -1);
  s.breakBlock = LoadSound(NUBERA_ASSET_FOLDER "\\koukaonn04.wav", kSoundBuffers, -1);
  s.clear = LoadSound(NUBERA_ASSET_FOLDER "\\koukaonn05.wav", kSoundBuffers, -1);
}

bool RunEditorFrame() {
  EditorState& e = g_editor;
  if (ClearScreen() != 0) return false;
  play::ReadFrameInput(e.input);
  // Escape on the help page closes it, one step back; it quits nothing.
  play::StepHelpEscape(e.still, e.input);
  if (!EscapeGoesBack() && EscapeEndsEditor()) return false;
  // In a test play P pauses as on a stage; while editing only the help and the window away stand still.
  const play::PauseScope scope = g_test.active ? play::PauseScope::kPlay : play::PauseScope::kHelp;
  const play::FrameView view = play::StepStandStill(e.still, e.input, scope);
  if (view == play::FrameView::kScene || view == play::FrameView::kPaused || view == play::FrameView::kHelp) {
    play::StepLanguageKey(e.input, ui::TextId::kEditorTitle);
  }
  if (view != play::FrameView::kScene) {
    play::DrawStillView(view, kHelpPage, e.pictures.tiles);
    play::DrawSoundIndicator(e.still);
    e.previousButtons = e.input.mouseButtons;
    FlipScreen();
    return true;
  }
  if (!g_test.active) OpenDroppedFiles();
  // F6 shows the set panel in place of the grid, and the grid again; a stroke on the grid ends first.
  if (!g_test.active && KeyPressed(e.input.keys, Key::kF6)) {
    CloseCarriedStroke();
    e.rect.active = false;
    g_set.open = !g_set.open;
  }
  if (g_test.active) {
    RunTestPlayFrame();
  } else if (g_set.open) {
    RunSetPanel();
  } else {
    DrawImage(0, 0, EditorBackgroundInUse(e.pictures), 0);
    BeginHistoryFrame();  // before anything of the stage is drawn, so an undo shows in this frame
    DrawPalette();
    DrawPaddlePicture();
    RunPaddleChoices();
    RunSpeedChoices();
    DrawChosenButtons();
    RunPaletteChoices();
    RunPick();
    RunGridPass();
    DrawSelection();
    DrawModeText();
    RunModeButtons();
    DrawTestButton();
    RunToolbar();
  }
  play::DrawSoundIndicator(e.still);
  e.previousButtons = e.input.mouseButtons;
  FlipScreen();
  return true;
}

int EditorMain() {
  ResetEditorState();
  EditorState& e = g_editor;
  ui::StartUi();
  ChangeWindowMode(1);
  SetLogOutput(0);
  if (PlatformInit() != 0) return -1;
  if (SetDrawTarget(kDrawTargetBackBuffer) != 0) return -1;
  SetArchiveExtension("pack");
  SetWindowTitle(ui::Text(ui::TextId::kEditorTitle));
  SetWindowIcon(101);
  // The test play's HUD is drawn in the game's weight: its glyphs are made now, with the editor's own.
  SetFontThickness(kGameFontThickness);
  SetFontThickness(kEditorFontThickness);
  e.stage.ballSpeed = kStageSpeedMin;
  e.white = MakeColor(255, 255, 255);
  e.red = MakeColor(255, 0, 0);
  e.blue = MakeColor(0, 0, 255);
  LoadEditorPictures();
  // What an earlier run killed during a Save or a set export left in the stage folder.
  RemoveLeftoverTemporaryFiles(kStageFolder, ".dat");
  RemoveLeftoverTemporaryFiles(kStageFolder, ".set");
  PrepareStageListing();  // the name prompts list the stage folder inside the loop
  SetAllCellsEmpty(e.stage);
  g_file.saved = e.stage;
  ResetUndoHistory();
  ui::ShowAssetReport();
  for (;;) {
    if (ProcessMessage() != 0) {
      // A closed window is asked about like Escape, and キャンセル keeps the editor open; an end signal is not
      // asked about.
      if ((!IsDirty() && !IsSetDirty()) || !KeepWindowOpen()) break;
      if (ConfirmLeavingChanges(ui::Text(kQuitCaption)) && ConfirmLeavingSet(ui::Text(kQuitCaption))) break;
      continue;
    }
    if (!RunEditorFrame()) break;
  }
  PlatformEnd();
  return 0;
}

}  // namespace editor
