// ヌベラシューター: the game program.
#include "assets/program_icons.h"
#include "game/game.h"
#include "platform/platform.h"

int main() {
  SetProgramIcon(kGameIconPixels, kProgramIconSize);
  return game::GameMain();
}
