// The stage editor's program-wide state and operations.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/key_counters.h"
#include "common/stage_file.h"
#include "common/tiles.h"
#include "game/play/frame_input.h"
#include "game/play/stand_still.h"
#include "platform/platform.h"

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
inline constexpr int kPaddleSheetCells = 8;  // cell 7 is the ball, which the editor never shows

inline constexpr int kSpeedChoices = 4;  // ballSpeed 1..4
inline constexpr Rect kSpeedChoiceRects[kSpeedChoices] = {
    {428, 309, 450, 330}, {457, 309, 479, 330}, {486, 309, 508, 330}, {515, 309, 537, 330}};
inline constexpr const char* kSpeedLabels[kSpeedChoices] = {"遅い", "普通", "やや速い", "速い"};

inline constexpr Rect kAddButton = {468, 14, 526, 37};
inline constexpr Rect kEraseButton = {555, 14, 613, 37};

inline constexpr Rect kNewButton = {0, 0, 52, 26};
inline constexpr Rect kSaveButton = {76, 0, 128, 26};
inline constexpr Rect kOpenButton = {149, 0, 200, 26};
inline constexpr Rect kClearButton = {250, 0, 325, 26};

// Columns 1..16 and rows 1..17 are the only cells the mouse may change.
inline constexpr int kEditableColumnFirst = 1, kEditableColumnLast = 16;
inline constexpr int kEditableRowFirst = 1, kEditableRowLast = 17;

inline constexpr int kNameInputX = 35, kNameInputY = 456;
inline constexpr int kNameMaxBytes = 40;  // Shift-JIS bytes, as the line input counts them

// ---- State ------------------------------------------------------------------------------------------
enum class EditMode : std::int32_t { kAdd, kErase };

struct EditorPictures {
  int background;
  int tiles[kTileSheetCells];
  int paddles[kPaddleSheetCells];
};

// What the user edits and what the frame reads from the platform.
struct EditorState {
  EditorStageFile stage;  // kept in the file's own layout so it is written and read in one piece
  TileCode selectedCode;
  EditMode mode;
  play::FrameInput input;  // read once at the start of each frame; the left button acts while held
  play::StandStill still;  // the help screen, the window away and the sound indicator
  Color white, red;
  EditorPictures pictures;
};

// Typed name + ".dat" (UTF-8): at most 40 Shift-JIS bytes of name may take 3 UTF-8 bytes per byte.
inline constexpr int kFileNameSize = kInputTextBufferSize + 4;
inline constexpr int kFilePathSize = kFileNameSize + 64;

// The current stage file: set by every confirmed New or Open.
struct EditorFile {
  char fileName[kFileNameSize];  // shown under "ファイル名："; empty at start
  char filePath[kFilePathSize];  // "エディタデータ/" + fileName
  bool hasPath;                  // false until the first confirmed New or Open
  bool pathUsable;               // false when the typed name would leave the stage folder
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

extern EditorState g_editor;
extern EditorFile g_file;
extern UndoHistory g_history;

// ---- Operations -------------------------------------------------------------------------------------
// The whole editor: start-up, frame loop, end. Returns the exit code.
int EditorMain();

// Start values of every state above (pictures invalid, history holding just the fresh record).
void ResetEditorState();

// Called by EditorMain after the colours are made, before the loop: the background, the tile sheet and
// the paddle pictures. Failures leave invalid handles, which draw nothing.
void LoadEditorPictures();

// One pass of the frame loop. False when the editor must end (Escape down, ClearScreen failed).
bool RunEditorFrame();

// Pointer inside the rectangle (bounds included) with the left button down, as read this frame.
bool PointerHits(const Rect& r);

// Called by RunEditorFrame after the grid and the mode buttons, last before the flip: New, Save, Open and
// Clear, or, when none is clicked, the file-name line.
void RunToolbar();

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
