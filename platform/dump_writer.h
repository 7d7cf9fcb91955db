// The programs' state dump, as the replay runner and a recording write it.
#pragma once

#include <cstdio>

// Writes one JSON object of the program's state after `frame` (game::WriteGameDump, editor::WriteEditorDump).
// Called by the headless backend for every `dump` line, and by the SDL backend after every frame of a
// recording (into memory; the last one becomes the recording's FILE.json).
using DumpWriter = void (*)(std::FILE* out, int frame);
