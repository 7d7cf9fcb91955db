// nubera-replay: runs the game or the editor frame by frame from a script, on the headless platform.
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/binary_file.h"
#include "editor/editor.h"
#include "game/game.h"
#include "platform/headless/headless.h"
#include "program/command_line.h"

namespace {

// The most frames a run may reach unless --frame-cap says otherwise; a recording played by --play never more.
constexpr int kDefaultFrameCap = 100000;
constexpr int kMostFrameCap = 100000000;

int Usage() {
  std::fprintf(stderr,
               "usage: nubera-replay [--frames] [--outputs-anywhere] [--frame-cap N] [--open FILE] game|editor SCRIPT\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  KeepRunningPastFileSizeLimit();
  // --frames: every shown picture goes to stdout, for a window that shows the run (the programs' --play).
  // --outputs-anywhere: the script's shot, dump and events files may lie outside the current folder.
  // --frame-cap N: the run may go on to frame N (default 100000).
  // --open FILE: FILE (anywhere) is opened as the programs' command line opens it, before the first frame.
  bool frames = false;
  bool anywhere = false;
  int frameCap = kDefaultFrameCap;
  const char* opened = nullptr;
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0) {
      frames = true;
    } else if (std::strcmp(argv[i], "--outputs-anywhere") == 0) {
      anywhere = true;
    } else if (std::strcmp(argv[i], "--open") == 0 && i + 1 < argc && opened == nullptr) {
      opened = argv[++i];
    } else if (std::strcmp(argv[i], "--frame-cap") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const long value = std::strtol(argv[++i], &end, 10);
      if (end == argv[i] || *end != '\0' || value < 1 || value > kMostFrameCap) return Usage();
      frameCap = static_cast<int>(value);
    } else {
      return Usage();
    }
  }
  const bool game = argc == i + 2 && std::strcmp(argv[i], "game") == 0;
  const bool editor = argc == i + 2 && std::strcmp(argv[i], "editor") == 0;
  if (!game && !editor) return Usage();
  const char* script = argv[i + 1];
  // A played recording never opens a file: it would reach outside its scratch folder.
  if (frames && opened != nullptr) return Usage();
  if (frames) {
    // Shown by a window: the runner ends with it, even in the middle of a frame that never ends, and a
    // played recording writes only inside its scratch folder and lasts no longer than the cap.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() == 1) return 1;
    anywhere = false;
    frameCap = kDefaultFrameCap;
    struct stat st;
    if (stat(script, &st) == 0 && st.st_size > kMostPlayedRecordingBytes) {
      std::fprintf(stderr, "nubera-replay: the recording is larger than %lld MB: not played\n",
                   kMostPlayedRecordingBytes >> 20);
      return 2;
    }
  }
  HeadlessConfineOutputs(!anywhere);
  HeadlessSetFrameCap(frameCap);
  char error[1024];
  if (!HeadlessLoadScript(script, error, static_cast<int>(sizeof error))) {
    std::fprintf(stderr, "nubera-replay: %s\n", error);
    return 2;
  }
  if (frames && HeadlessScriptCloseFrame() > frameCap) {
    std::fprintf(stderr, "nubera-replay: the recording lasts %d frames, longer than the %d a playing may: not played\n",
                 HeadlessScriptCloseFrame(), frameCap);
    return HeadlessFinish(2);
  }
  if (opened != nullptr && !OpenFileAtStart(opened)) {
    std::fprintf(stderr, "nubera-replay: --open: the path is too long\n");
    return HeadlessFinish(2);
  }
  HeadlessSetDumpWriter(game ? game::WriteGameDump : editor::WriteEditorDump);
  if (frames) HeadlessSetFrameOutput(stdout);
  const int code = game ? game::GameMain() : editor::EditorMain();
  return HeadlessFinish(code);
}
