// A file the player opened (the command line, a double click in the file manager) or dropped on a window:
// what both programs say and ask about it before it joins their stage folder.
#pragma once

#include "common/set_import.h"

namespace ui {

// Step one, called by both programs for each file TakeDroppedFile gives: reads and checks it
// (common/set_import.h). A refused file is said so in one error box, and nullptr comes back; nothing is
// copied. The plan lives until the next call. Both backends: the same (headless boxes are events).
const ImportPlan* CheckOpenedFile(const char* path);

// Step two: the checked file into the stage folder. A different file of its name there is replaced only
// after the player says はい to a question; いいえ or キャンセル leave both as they are. True when the stage
// folder holds the file now (copied, replaced, or already the same); false after such an answer or after a
// box saying the copy failed.
bool PlaceCheckedFile(const ImportPlan& plan);

}  // namespace ui
