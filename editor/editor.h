// The stage editor's program-wide state and operations.
#pragma once

#include <cstdio>

namespace editor {

// The whole editor: start-up, frame loop, end. Returns the exit code.
int EditorMain();

// Replay dump (the editor keys of the replay format) as one JSON object.
void WriteEditorDump(std::FILE* out, int frame);

}  // namespace editor
