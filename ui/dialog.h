// The dialogs both programs open: the message box, the question and the line input with its list of choices,
// drawn and run by the ui library above the platform, the same code in the window and headless.
#pragma once

#include "platform/platform.h"

// ---- Dialogs (modal: the frame loop stands still until they close) -----------------------------------
// Choices shown beside a line input (the stage folder's files): each a name, a second line and a thumbnail
// of kInputThumbnailSide x kInputThumbnailSide pictures, row by row, each drawn as one block of its mean
// colour (kInvalidHandle: nothing). The entries stay the caller's; at most kInputListMaxEntries are shown.
inline constexpr int kInputListMaxEntries = 256;
inline constexpr int kInputThumbnailSide = 19;
struct InputListEntry {
  const char* name;      // shown, and what Return stores when the entry is highlighted
  const char* detail;    // the entry's second line
  const int* thumbnail;  // kInputThumbnailSide * kInputThumbnailSide handles, or nullptr
};
struct InputList {
  const InputListEntry* entries;
  int count;
  int x, y, width, height;  // the panel, picture pixels
  const char* title;        // the panel's heading
  const char* emptyText;    // shown when there is no entry at all
};

// A line input at (x, y) (picture pixels) of at most maxBytes Shift-JIS bytes (a double-byte character
// counts two); called by the game's editor-stage name entry and the editor's New, Open and Save As, each
// with the stage folder's list (play::AskStageName).
// Return confirms (also an empty text) and stores the text (UTF-8, zero-terminated) in buffer;
// Escape cancels when cancelable != 0 and leaves buffer unchanged. bufferSize must hold
// kInputTextBufferSize bytes. Returns 1 when confirmed, 0 when cancelled.
// With a list: the entries whose name holds the typed text (ASCII letters in either case) are shown;
// Up/Down or a click highlight one, and Return (or a click on the highlighted one) stores its name instead
// of the typed text; typing clears the highlight. A confirmed input leaves its last picture (the field with
// the stored text, the list filtered by it with the entry of that name highlighted) on the canvas, so the
// frame's flip shows it. Headless: takes the next queued `text` or `cancel` answer (cancelled when none is
// queued; a `cancel` that cannot be honoured stops the runner with exit code 2), cuts the text to maxBytes,
// draws that same last picture for a confirmed answer and logs an `input` event.
inline constexpr int kInputTextBufferSize = 3 * 64 + 1;
int InputText(int x, int y, int maxBytes, char* buffer, int bufferSize, int cancelable,
              const InputList* list = nullptr);
// A message box with one OK button and no owner window (UTF-8 caption and text); called by the game's save
// and editor-stage messages and the editor's file commands. Returns 0 when it is closed. Headless: answered
// at once and logged as a `messagebox` event.
int ShowMessageBox(const char* caption, const char* text, MessageIcon icon);
// A question box with はい / いいえ / キャンセル and no owner window (UTF-8 caption and text); called by the
// editor before unsaved changes would be lost. Returns the button chosen. Left/Right (or Tab) move between
// the buttons, Return or Space takes the one in focus (はい at first), Escape is キャンセル, each when the
// key comes back up; the mouse takes a button released over itself. A window closed meanwhile answers
// キャンセル. Headless: the script's next `answer` (いいえ when none is queued), logged as a `question` event.
QuestionAnswer AskQuestion(const char* caption, const char* text);
