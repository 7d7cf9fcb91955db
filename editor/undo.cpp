// Undo and redo of the stage record: whole-record snapshots in a fixed ring, nothing allocated.
#include <cstring>

#include "editor/editor.h"

namespace editor {

namespace {

// A history that a test or a fault left inconsistent must never index outside the ring.
void RepairHistory() {
  UndoHistory& h = g_history;
  if (h.oldest < 0 || h.oldest >= kUndoSlots || h.count < 1 || h.count > kUndoSlots || h.cursor < 0 ||
      h.cursor >= h.count) {
    ResetUndoHistory();
  }
}

EditorStageFile& StateAt(int offset) { return g_history.states[(g_history.oldest + offset) % kUndoSlots]; }

bool RecordDiffersFromCursor() {
  return std::memcmp(&g_editor.stage, &StateAt(g_history.cursor), sizeof(EditorStageFile)) != 0;
}

}  // namespace

void ResetUndoHistory() {
  UndoHistory& h = g_history;
  h.oldest = 0;
  h.count = 1;
  h.cursor = 0;
  h.states[0] = g_editor.stage;
  h.strokeCarried = false;
}

void CommitStageChange() {
  RepairHistory();
  if (!RecordDiffersFromCursor()) return;
  UndoHistory& h = g_history;
  h.count = h.cursor + 1;  // a new change drops what could have been redone
  if (h.count == kUndoSlots) {
    h.oldest = (h.oldest + 1) % kUndoSlots;
    --h.count;
    --h.cursor;
  }
  StateAt(h.count) = g_editor.stage;
  ++h.count;
  ++h.cursor;
}

bool UndoStageChange() {
  CommitStageChange();  // an unfinished stroke is the step that goes first
  UndoHistory& h = g_history;
  h.strokeCarried = false;
  if (h.cursor == 0) return false;
  --h.cursor;
  g_editor.stage = StateAt(h.cursor);
  return true;
}

bool RedoStageChange() {
  CommitStageChange();
  UndoHistory& h = g_history;
  h.strokeCarried = false;
  if (h.cursor + 1 >= h.count) return false;
  ++h.cursor;
  g_editor.stage = StateAt(h.cursor);
  return true;
}

void BeginHistoryFrame() {
  if (!play::LeftButtonDown(g_editor.input)) CommitStageChange();
  RepairHistory();
  g_history.strokeCarried = RecordDiffersFromCursor();

  const KeyHoldCounters& keys = g_editor.input.keys;
  const bool ctrl = KeyHeld(keys, Key::kLeftCtrl) || KeyHeld(keys, Key::kRightCtrl);
  if (!ctrl) return;
  const bool shift = KeyHeld(keys, Key::kLeftShift) || KeyHeld(keys, Key::kRightShift);
  if (KeyPressed(keys, Key::kZ)) {
    if (shift) {
      RedoStageChange();
    } else {
      UndoStageChange();
    }
  } else if (KeyPressed(keys, Key::kY)) {
    RedoStageChange();
  }
}

void CloseCarriedStroke() {
  if (!g_history.strokeCarried) return;
  CommitStageChange();
  g_history.strokeCarried = false;
}

}  // namespace editor
