// The game's program-wide state: one instance of each struct for the whole run.
#include <cstring>

#include "game/game.h"

namespace game {

Assets g_assets;
PlayField g_play;
Shell g_shell;
SaveData g_save;

void ResetGameState() {
  std::memset(&g_assets, 0, sizeof g_assets);
  std::memset(&g_play, 0, sizeof g_play);
  std::memset(&g_shell, 0, sizeof g_shell);
  std::memset(&g_save, 0, sizeof g_save);
  g_play.paddleX = 100;
  // Handles not yet loaded are invalid, so drawing them does nothing.
  int* handles = reinterpret_cast<int*>(&g_assets);
  const std::size_t handleCount = offsetof(Assets, white) / sizeof(int);
  for (std::size_t i = 0; i < handleCount; ++i) handles[i] = kInvalidHandle;
}

}  // namespace game
