// The play field's values in the replay dumps, one writer for the game's dump and the editor's test play.
#pragma once

#include <cstdio>

#include "game/play/play.h"

namespace play {

// The active ball slots in slot order: [{"slot","x","y","h","v"}, ...].
void WriteBallsJson(std::FILE* out, const PlayField& field);
// The 361 codes of the play grid row by row (index 19 x row + column), one grid row a line, so a changed
// cell shows up as one changed line.
void WriteGridJson(std::FILE* out, const PlayField& field);

}  // namespace play
