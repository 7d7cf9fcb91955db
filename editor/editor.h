// The stage editor's program-wide state and operations.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/key_counters.h"
#include "common/stage_file.h"
#include "common/stage_set.h"
#include "common/tiles.h"
#include "game/play/frame_input.h"
#include "game/play/stand_still.h"
#include "game/play/play.h"
#include "game/play/worded_picture.h"
#include "platform/platform.h"
#include "ui/dialog.h"

namespace editor {

// ---- Screen layout (window pixels, bounds inclusive) ------------------------------------------------
struct Rect {
  std::int32_t left, top, right, bottom;
};

inline constexpr int kPaletteCount = 34;
inline constexpr int kPaletteColumns = 6;
inline constexpr int kPaletteLeft = 475, kPaletteTop = 75;
// Codes offered by the palette, row by row; 9 to 12 and 29 are not offered.
inline constexpr TileCode kPaletteCodes[kPaletteCount] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  13, 14, 15,
                                                          16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                                                          28, 30, 31, 32, 33, 34, 35, 36, 37, kTileHidden};

inline constexpr int kPaddleChoices = 7;  // paddleIndex 0..6
inline constexpr Rect kPaddleChoiceRects[kPaddleChoices] = {
    {428, 371, 450, 393}, {456, 371, 478, 393}, {485, 371, 507, 393}, {512, 371, 535, 393},
    {541, 371, 562, 393}, {569, 371, 591, 393}, {596, 371, 618, 393}};
inline constexpr int kPaddlePictureX = 440, kPaddlePictureY = 400;
inline constexpr int kPaddleSheetCells = 8;  // cell 7 is the ball, which only the test play shows

inline constexpr int kSpeedChoices = 4;  // ballSpeed 1..4
inline constexpr Rect kSpeedChoiceRects[kSpeedChoices] = {
    {428, 309, 450, 330}, {457, 309, 479, 330}, {486, 309, 508, 330}, {515, 309, 537, 330}};
inline constexpr ui::TextId kSpeedLabels[kSpeedChoices] = {ui::TextId::kSpeedSlow, ui::TextId::kSpeedNormal,
                                                           ui::TextId::kSpeedQuick, ui::TextId::kSpeedFast};

inline constexpr Rect kAddButton = {468, 14, 526, 37};
inline constexpr Rect kEraseButton = {555, 14, 613, 37};

inline constexpr Rect kNewButton = {0, 0, 52, 26};
inline constexpr Rect kSaveButton = {76, 0, 128, 26};
inline constexpr Rect kOpenButton = {149, 0, 200, 26};
inline constexpr Rect kClearButton = {250, 0, 325, 26};
// The editor draws this one itself, in the toolbar's free stretch; it ends above row 1, so a click on it never
// paints a cell.
inline constexpr Rect kTestButton = {335, 1, 404, 23};

// The whole grid area, every column and row.
inline constexpr Rect kGridArea = {0, 0, kGridColumns * kCellPixels - 1, kGridRows * kCellPixels - 1};

// Columns 1..16 and rows 1..17 are the only cells the mouse may change.
inline constexpr int kEditableColumnFirst = 1, kEditableColumnLast = 16;
inline constexpr int kEditableRowFirst = 1, kEditableRowLast = 17;

inline constexpr int kNameInputX = 35, kNameInputY = 456;
inline constexpr int kNameMaxBytes = 40;  // Shift-JIS bytes, as the line input counts them

// Text weights: the editor's own, and the game's, which the test play's HUD is drawn in.
inline constexpr int kEditorFontThickness = 6;
inline constexpr int kGameFontThickness = 9;

// ---- State ------------------------------------------------------------------------------------------
enum class EditMode : std::int32_t { kAdd, kErase };

struct EditorPictures {
  int background;
  int tiles[kTileSheetCells];
  int paddles[kPaddleSheetCells];
  // The game's, for the test play: the editor stage's background, the clear and game-over pictures.
  int stageBackground;
  int endPictures[play::kEndPictureCells];
  // The English pictures of those with words (invalid where en/ has none), drawn while English is in use.
  int backgroundEnglish;
  int stageBackgroundEnglish;
  int endPicturesEnglish[play::kEndPictureCells];
};

// The game's play-field sounds, for the test play.
struct EditorSounds {
  int bounce;
  int breakBlock;
  int clear;
};

// A Shift + drag: the filled rectangle from the pressed cell to the cell under the pointer, applied when
// the button is released.
struct RectStroke {
  bool active;
  std::int32_t anchorColumn, anchorRow;
  std::int32_t column, row;  // the pointer's cell, kept within the grid
};

// What the user edits and what the frame reads from the platform.
struct EditorState {
  EditorStageFile stage;  // kept in the file's own layout so it is written and read in one piece
  TileCode selectedCode;
  EditMode mode;
  play::FrameInput input;  // read once at the start of each frame; the left button acts while held
  play::StandStill still;  // the help screen, the window away and the sound indicator
  std::int32_t previousButtons;  // the buttons as the frame before read them: a press is a new bit
  RectStroke rect;
  Color white, red, blue;
  EditorPictures pictures;
  EditorSounds sounds;
};

// Typed name + ".dat" (UTF-8): at most 40 Shift-JIS bytes of name may take 3 UTF-8 bytes per byte.
inline constexpr int kFileNameSize = kInputTextBufferSize + 4;
inline constexpr int kFilePathSize = kFileNameSize + 64;

// The current stage file: set by every confirmed New or Open, and by a Save As that wrote.
struct EditorFile {
  char fileName[kFileNameSize];  // shown under "ファイル名："; empty at start
  char filePath[kFilePathSize];  // "エディタデータ/" + fileName
  bool hasPath;                  // false until the first confirmed New or Open
  bool pathUsable;               // false when the typed name would leave the stage folder
  bool pathOwned;                // the file at filePath is the stage's own: opened from or saved to by it
  EditorStageFile saved;         // the record as last saved, opened or made new (the fresh one at start)
};

// Undo: snapshots of the stage record in a fixed ring. states[(oldest + cursor) % slots] is what the
// record was after the last committed change; the record drifting away from it is an open stroke.
inline constexpr int kUndoSlots = 128;  // 127 steps back
struct UndoHistory {
  EditorStageFile states[kUndoSlots];
  std::int32_t oldest;  // ring index of the earliest kept state
  std::int32_t count;   // kept states, 1..kUndoSlots
  std::int32_t cursor;  // 0..count-1: the state the record was at its last commit
  bool strokeCarried;   // the record held uncommitted changes when this frame began
};

// The test play: the stage being edited played on a copy with the game's play field, inside the editor.
inline constexpr std::int32_t kTestPlayScene = -9;  // what the dump calls it: the game's editor stage
inline constexpr std::int32_t kTestPlayShots = 10;  // shown by the HUD; never spent, so never run out
struct TestPlay {
  bool active;
  bool ending;               // Space, F5 or the end of a clear asked for the editor: after this frame
  bool advancing;            // a set played as a whole: its next stage starts after this frame
  play::PlayField field;     // the copy being played; its paddle keeps its place from one test to the next
  std::int32_t shots;
  std::int32_t fade;
  std::int32_t highScore;    // the best score of this run's tests, shown as the HUD's high score
  std::int32_t paddleIndex;  // the stage's, as the test began
  std::int32_t ballSpeed;
  std::int32_t lastMouseX;   // the pointer's x a frame before: a moved mouse takes the paddle, else the arrows
};

// The stage set being made: shown by F6 in place of the grid, exported as one file.
struct EditorSet {
  bool open;                     // the set panel is shown (F6)
  StageSet set;
  std::int32_t cursor;           // the highlighted stage
  char fileName[kSetTextBytes];  // the set file last exported or imported, without ".set"; empty before
  std::int32_t playing;          // index of the set's stage a test play of the whole set is on, -1 none
};

extern EditorSet g_set;
extern EditorState g_editor;
extern EditorFile g_file;
extern UndoHistory g_history;
extern TestPlay g_test;

// ---- Operations -------------------------------------------------------------------------------------
// The whole editor: start-up, frame loop, end. Returns the exit code.
int EditorMain();

// Start values of every state above (pictures invalid, history holding just the fresh record).
void ResetEditorState();

// Called by EditorMain after the colours are made, before the loop: the background, the tile sheet and
// the paddle pictures, then what the test play shows and plays. Failures leave invalid handles, which draw
// or play nothing.
void LoadEditorPictures();

// One pass of the frame loop: the editor's, or the test play's while one runs. False when the editor must
// end (Escape down with nothing unsaved or the question answered so, ClearScreen failed).
bool RunEditorFrame();

// Called by the editor's frames: the editor's background in the language in use.
inline int EditorBackgroundInUse(const EditorPictures& p) { return play::PictureInUse(p.background, p.backgroundEnglish); }
// Pointer inside the rectangle (bounds included) with the left button down, as read this frame.
bool PointerHits(const Rect& r);
// The pointer inside the rectangle, bounds included, whatever the buttons.
bool PointerInside(const Rect& r);

// Draws the editor's screen as the frame has it, acting on nothing: called before every name prompt, so the
// prompt shows over the editor alone, also after a question or another prompt in the same frame.
void DrawEditorScreen();

// Called by RunEditorFrame after the grid and the mode buttons, last before the flip: New, Save, Open and
// Clear, the test button, or one of the keys (Ctrl+N, Ctrl+S, Ctrl+O, Ctrl+Shift+S, F5); when none acts,
// the file-name line.
void RunToolbar();

// ---- Unsaved changes (file_commands.cpp) ------------------------------------------------------------
// The grid, speed or paddle differ from what was last saved, opened or made new.
bool IsDirty();
// Before something that would drop unsaved changes (caption: "終了", "新規" or "開く"): when dirty, asks
// "変更を保存しますか？". True to go on: nothing unsaved, いいえ, or はい and the stage was saved (Save As
// first when there is no file to save to). False to stay: キャンセル, or a save that was cancelled or failed.
bool ConfirmLeavingChanges(const char* caption);

// Called by the Open command and by a stage file opened or dropped (open_file.cpp): the stage folder's file
// NAME.dat becomes the current file and fills the grid, as Open does (a box says whether it could be read).
void OpenStageNamed(const char* name);

// ---- Files opened on the command line or dropped on the window (open_file.cpp) -----------------------
// Called by RunEditorFrame while editing (not in a test play): each file waiting (TakeDroppedFile) is checked
// (ui/file_import.h); a stage file is opened after the question about unsaved changes, a set is shown in the
// set panel after the question about the set's changes; either is copied into the stage folder first.
void OpenDroppedFiles();

// ---- Test play (test_play.cpp) ---------------------------------------------------------------------
// Called by the toolbar (F5, the test button): from the next frame on, the stage being edited is played.
void StartTestPlay();
// The same for any record (the set panel's stages); the record is copied.
void StartTestPlayOf(const EditorStageFile& record);

// ---- Stage sets (set_panel.cpp) ---------------------------------------------------------------------
// Called by RunEditorFrame in place of the editing while g_set.open: the set panel's keys and its picture.
void RunSetPanel();
// The set differs from what was last exported or imported (an empty set at start).
bool IsSetDirty();
// Before quitting (caption "終了") or importing another set ("読み込み"): when the set has changes, asks "ステージセットの変更を書き出しますか？";
// true to go on (nothing changed, いいえ, or はい and the set was exported), false to stay.
bool ConfirmLeavingSet(const char* caption);
// The stage folder's set NAME.set into the panel, shown, as I imports it (a box says whether it could be read).
void OpenSetInPanel(const char* name);
// Called by ResetEditorState: no set, the panel closed.
void ResetSetPanel();
// Called by the test play when a stage of a set played as a whole is cleared: true when the next stage
// now plays, false when that was the last one.
bool PlayNextSetStage();
// One frame of the test play (RunEditorFrame, while g_test.active): the game's play frame on the copy.
void RunTestPlayFrame();
// Back to editing: the editor's drawing state as it was before the test.
void EndTestPlay();

// Undo bookkeeping, called by the frame; tests may call them to drive the history directly.
void ResetUndoHistory();      // forget every step; the current record becomes the only state
void CommitStageChange();     // the current record becomes a step, when it differs from the last one
bool UndoStageChange();       // false when there is nothing to undo
bool RedoStageChange();       // false when there is nothing to redo
// Once a frame after the pointer is read: a released button ends the stroke; Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z.
void BeginHistoryFrame();
// Before a choice or command changes the record: a stroke from earlier frames becomes its own step.
void CloseCarriedStroke();

// Replay dump (the editor keys of the replay format) as one JSON object.
void WriteEditorDump(std::FILE* out, int frame);

}  // namespace editor
