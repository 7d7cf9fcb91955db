// ヌベラシューターエディタ: the stage editor program.
#include "assets/program_icons.h"
#include "editor/editor.h"
#include "platform/platform.h"

int main() {
  SetProgramIcon(kEditorIconPixels, kProgramIconSize);
  return editor::EditorMain();
}
