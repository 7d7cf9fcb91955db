// ヌベラシューターエディタ: the stage editor program.
#include "assets/program_icons.h"
#include "editor/editor.h"
#include "program/command_line.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  SetProgramIcon(kEditorIconPixels, kProgramIconSize);
  const ProgramInfo info{"nubera-editor", "ヌベラシューターエディタ",
                         "the stage editor of ヌベラシューター: paint stages and save them into エディタデータ/",
                         "editor", editor::WriteEditorDump};
  return RunFromCommandLine(argc, argv, info, editor::EditorMain);
}
