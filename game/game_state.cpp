// The game's program-wide state: one instance of each struct for the whole run.
#include "game/game.h"

namespace game {

Assets g_assets;
PlayField g_play;
Shell g_shell;
SaveData g_save;

void ResetGameState() {
  g_assets = Assets{};
  g_play = PlayField{};
  g_shell = Shell{};
  g_save = SaveData{};
  g_sets = SetPlay{};
  g_sets.stage = -1;
}

}  // namespace game
