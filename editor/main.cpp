// ヌベラシューターエディタ: the stage editor program.
#include "assets/icons.h"
#include "editor/editor.h"
#include "platform/program_icon.h"

void DrawProgramIcon(std::uint32_t* argb, int size) { DrawEditorIcon(argb, size); }

int main() { return editor::EditorMain(); }
