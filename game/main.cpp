// ヌベラシューター: the game program.
#include "assets/program_icons.h"
#include "game/game.h"
#include "program/command_line.h"
#include "platform/platform.h"

// Sets the icon, then hands the arguments, the program's description and GameMain to
// RunFromCommandLine, whose result becomes the exit code.
int main(int argc, char** argv) {
  SetProgramIcon(kGameIconPixels, kProgramIconSize);
  const ProgramInfo info{"nubera-shooter", ui::TextId::kGameTitle,
                         "fire bouncing balls from a paddle and break the blocks (six stages and an editor stage)",
                         "game", game::WriteGameDump};
  return RunFromCommandLine(argc, argv, info, game::GameMain);
}
