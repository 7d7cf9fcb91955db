// ヌベラシューターエディタ: the stage editor program.
#include "assets/program_icons.h"
#include "editor/editor.h"
#include "program/command_line.h"
#include "platform/platform.h"

// Gives the shared command-line runner what belongs to the editor, its icon, names, description,
// dump writer and entry function, and returns the runner's result as the exit code.
int main(int argc, char** argv) {
  SetProgramIcon(kEditorIconPixels, kProgramIconSize);
  const ProgramInfo info{"nubera-editor", ui::TextId::kEditorTitle,
                         "the stage editor of nubera-shooter: paint stages and save them into its stage folder",
                         "editor", editor::WriteEditorDump};
  return RunFromCommandLine(argc, argv, info, editor::EditorMain);
}
