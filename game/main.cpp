// ヌベラシューター: the game program.
#include "assets/icons.h"
#include "game/game.h"
#include "platform/program_icon.h"

void DrawProgramIcon(std::uint32_t* argb, int size) { DrawGameIcon(argb, size); }

int main() { return game::GameMain(); }
