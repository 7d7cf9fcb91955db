// The editor's start-up, its frame loop and everything the mouse does outside the toolbar.
#include "common/binary_file.h"
#include "editor/editor.h"

namespace editor {

EditorState g_editor;
EditorFile g_file;
UndoHistory g_history;

namespace {

// Draws a code's picture; codes without a sheet cell (read from a file) draw nothing.
void DrawCode(int x, int y, TileCode code) {
  const int cell = EditorSheetCell(code);
  if (cell < 0 || cell >= kTileSheetCells) return;
  DrawImage(x, y, g_editor.pictures.tiles[cell], 1);
}

int PaletteX(int i) { return kPaletteLeft + kCellPixels * (i % kPaletteColumns); }
int PaletteY(int i) { return kPaletteTop + kCellPixels * (i / kPaletteColumns); }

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

void RunSpeedChoices() {
  for (int i = 0; i < kSpeedChoices; ++i) {
    if (!PointerHits(kSpeedChoiceRects[i])) continue;
    CloseCarriedStroke();
    g_editor.stage.ballSpeed = kStageSpeedMin + i;
    CommitStageChange();
  }
  const std::int32_t speed = g_editor.stage.ballSpeed;
  if (speed >= kStageSpeedMin && speed <= kStageSpeedMax) {
    DrawText(545, 315, kSpeedLabels[speed - kStageSpeedMin], g_editor.white, 0);
  }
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

// Column by column, as the record lies; each cell is edited before it is drawn, so paint shows at once.
void RunGridPass() {
  for (int column = 0; column < kGridColumns; ++column) {
    for (int row = 0; row < kGridRows; ++row) {
      const int x = kCellPixels * column;
      const int y = kCellPixels * row;
      TileCode& cell = g_editor.stage.cells[StageFileIndex(column, row)];
      if (IsEditableCell(column, row) && PointerHits({x, y, x + kCellPixels - 1, y + kCellPixels - 1})) {
        cell = g_editor.mode == EditMode::kAdd ? g_editor.selectedCode : kTileEmpty;
      }
      DrawCode(x, y, cell);
    }
  }
}

void DrawSelection() {
  DrawText(455, 250, "選択中：", g_editor.white, 0);
  DrawCode(525, 245, g_editor.selectedCode);
}

void DrawModeText() {
  const char* text = g_editor.mode == EditMode::kAdd ? "現在のモード：追加" : "現在のモード：消す";
  DrawText(455, 45, text, g_editor.white, 0);
}

void RunModeButtons() {
  if (PointerHits(kAddButton)) g_editor.mode = EditMode::kAdd;
  if (PointerHits(kEraseButton)) g_editor.mode = EditMode::kErase;
}

constexpr play::HelpLine kHelpLines[] = {
    {"左クリック", "タイルを塗るよ（押したまま動かすと続けて塗れるよ）"},
    {"パレット", "塗るタイルを選ぶよ"},
    {"追加　消す", "左クリックで塗るか消すかを切り替えるよ"},
    {"上のボタン", "新規作成・保存・開く・全部消す"},
    {"Ctrl+Z", "ひとつ前にもどすよ"},
    {"Ctrl+Y", "もどしたのをやり直すよ（Ctrl+Shift+Zでも）"},
    {"H　M　－　＝", "このヘルプ・音を消す・音量を下げる・上げる"},
    {"Esc", "エディタを終わるよ（保存はしないよ）"},
};
static_assert(sizeof kHelpLines / sizeof kHelpLines[0] <= play::kHelpLinesMax);
constexpr play::HelpPage kHelpPage = {"エディタ", kHelpLines, sizeof kHelpLines / sizeof kHelpLines[0]};

}  // namespace

bool PointerHits(const Rect& r) {
  const play::FrameInput& in = g_editor.input;
  return play::LeftButtonDown(in) && in.mouseX >= r.left && in.mouseX <= r.right && in.mouseY >= r.top &&
         in.mouseY <= r.bottom;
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
  e.white = 0;
  e.red = 0;
  e.pictures.background = kInvalidHandle;
  for (int& h : e.pictures.tiles) h = kInvalidHandle;
  for (int& h : e.pictures.paddles) h = kInvalidHandle;
  g_file.fileName[0] = '\0';
  g_file.filePath[0] = '\0';
  g_file.hasPath = false;
  g_file.pathUsable = false;
  ResetUndoHistory();
}

void LoadEditorPictures() {
  EditorPictures& p = g_editor.pictures;
  p.background = LoadImage("イメージパック\\edhaikei01.png", 0);
  LoadImageSheet("イメージパック\\burokku01.png", kTileSheetCells, 10, 10, kCellPixels, kCellPixels, p.tiles, 0);
  LoadImageSheet("イメージパック\\zibunn.png", kPaddleSheetCells, 1, kPaddleSheetCells, 100, 25, p.paddles, 0);
}

bool RunEditorFrame() {
  EditorState& e = g_editor;
  if (ClearScreen() != 0) return false;
  play::ReadFrameInput(e.input);
  if (KeyHeld(e.input.keys, Key::kEscape)) return false;
  const play::FrameView view = play::StepStandStill(e.still, e.input, play::PauseScope::kHelp);
  if (view != play::FrameView::kScene) {
    play::DrawStillView(view, kHelpPage, e.pictures.tiles);
    play::DrawSoundIndicator(e.still);
    FlipScreen();
    return true;
  }
  DrawImage(0, 0, e.pictures.background, 0);
  BeginHistoryFrame();  // before anything of the stage is drawn, so an undo shows in this frame
  DrawPalette();
  DrawPaddlePicture();
  RunPaddleChoices();
  RunSpeedChoices();
  RunPaletteChoices();
  RunGridPass();
  DrawSelection();
  DrawModeText();
  RunModeButtons();
  RunToolbar();
  play::DrawSoundIndicator(e.still);
  FlipScreen();
  return true;
}

int EditorMain() {
  ResetEditorState();
  EditorState& e = g_editor;
  ChangeWindowMode(1);
  SetLogOutput(0);
  if (PlatformInit() != 0) return -1;
  if (SetDrawTarget(kDrawTargetBackBuffer) != 0) return -1;
  SetArchiveExtension("pack");
  SetWindowTitle("ヌベラシューターエディタ");
  SetWindowIcon(101);
  e.stage.ballSpeed = kStageSpeedMin;
  e.white = MakeColor(255, 255, 255);
  e.red = MakeColor(255, 0, 0);
  LoadEditorPictures();
  // What an earlier run killed during a Save left in the stage folder.
  RemoveLeftoverTemporaryFiles(kStageFolder, ".dat");
  SetAllCellsEmpty(e.stage);
  ResetUndoHistory();
  while (ProcessMessage() == 0) {
    if (!RunEditorFrame()) break;
  }
  PlatformEnd();
  return 0;
}

}  // namespace editor
