// nubera-replay: runs the game or the editor frame by frame from a script, on the headless platform.
#include <cstdio>
#include <cstring>

#include "editor/editor.h"
#include "game/game.h"
#include "platform/headless/headless.h"

int main(int argc, char** argv) {
  const bool game = argc == 3 && std::strcmp(argv[1], "game") == 0;
  const bool editor = argc == 3 && std::strcmp(argv[1], "editor") == 0;
  if (!game && !editor) {
    std::fprintf(stderr, "usage: nubera-replay game|editor SCRIPT\n");
    return 2;
  }
  char error[512];
  if (!HeadlessLoadScript(argv[2], error, static_cast<int>(sizeof error))) {
    std::fprintf(stderr, "nubera-replay: %s\n", error);
    return 2;
  }
  HeadlessSetDumpWriter(game ? game::WriteGameDump : editor::WriteEditorDump);
  const int code = game ? game::GameMain() : editor::EditorMain();
  return HeadlessFinish(code);
}
