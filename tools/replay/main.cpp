// nubera-replay: runs the game or the editor frame by frame from a script, on the headless platform.
#include <cstdio>
#include <cstring>

#include "editor/editor.h"
#include "game/game.h"
#include "platform/headless/headless.h"

int main(int argc, char** argv) {
  // --frames: every shown picture goes to stdout, for a window that shows the run (the programs' --play).
  const bool frames = argc >= 2 && std::strcmp(argv[1], "--frames") == 0;
  const int first = frames ? 2 : 1;
  const bool game = argc == first + 2 && std::strcmp(argv[first], "game") == 0;
  const bool editor = argc == first + 2 && std::strcmp(argv[first], "editor") == 0;
  if (!game && !editor) {
    std::fprintf(stderr, "usage: nubera-replay [--frames] game|editor SCRIPT\n");
    return 2;
  }
  char error[512];
  if (!HeadlessLoadScript(argv[first + 1], error, static_cast<int>(sizeof error))) {
    std::fprintf(stderr, "nubera-replay: %s\n", error);
    return 2;
  }
  HeadlessSetDumpWriter(game ? game::WriteGameDump : editor::WriteEditorDump);
  if (frames) HeadlessSetFrameOutput(stdout);
  const int code = game ? game::GameMain() : editor::EditorMain();
  return HeadlessFinish(code);
}
