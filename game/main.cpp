// ヌベラシューター: the game program.
#include "game/game.h"

int main() { return game::GameMain(); }
