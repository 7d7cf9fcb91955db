// What the play field's own files share and hosts need not see.
#pragma once

#include "game/play/play.h"

namespace play {

// Entry i of a picture table the host lent, or an invalid handle (which draws nothing) for a missing table.
inline int PictureOf(const int* table, int i) { return table != nullptr ? table[i] : kInvalidHandle; }

// The bounce sound from its start, in the background: walls, the paddle's catch, solid blocks.
inline void PlayBounce(const PlayAssets& assets) { PlaySound(assets.bounceSound, kPlayBackground, kPlayFromStart); }

// Hooks are optional: a host that leaves one unset lets the event pass.
inline void CallHook(PlayHook hook, PlayHost& host) {
  if (hook != nullptr) hook(host);
}

// What the help, the pause and the sound indicator draw over a scene is at full brightness, whatever the
// scene's fade; afterwards the brightness FadeInStep set last is put back, so the scene's next frame (which
// may not fade: the name entry, the staff roll) draws as it always has.
void UseFullBrightness();
void RestoreSceneBrightness();

}  // namespace play
