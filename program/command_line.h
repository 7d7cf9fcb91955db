// The command line both window programs take: --help, --version and the start options of platform.h.
// The program layer between main() and the platform; only the window programs link it: the replay runner has
// a command line of its own.
#pragma once

#include "platform/dump_writer.h"
#include "platform/platform.h"
#include "ui/ui_text.h"

// What a program says about itself in its usage and version lines.
struct ProgramInfo {
  const char* command;  // "nubera-shooter"
  ui::TextId title;     // its name in the language in use (window title, usage line)
  const char* summary;  // one line on what it is
  const char* replayName;  // the replay runner's name of the program: "game" or "editor"
  DumpWriter dump;         // its state dump, for --record
};

enum class CommandLineAction { kRun, kHelp, kVersion, kRefused };

// Reads argv[1..argc-1] into `options`: --fullscreen, --window, --scale N (or --scale=N, N 1..8), --mute,
// --record FILE, --play FILE (or --record=FILE, --play=FILE; FILE points into argv), --help, --version, and
// one FILE ending in .set or .dat (any case) to open (options.openPath, into argv). A
// later --fullscreen or --window wins over an earlier one. kRefused for anything else, for --mute with
// --record (a recording starts from the default sound level, as its replay does), for --record with
// --play, and for a FILE with either of them or after another FILE, with `problem` saying what and `word` the argument refused; `options` is then left as it was.
struct CommandLineProblem {
  const char* problem = nullptr;
  const char* word = nullptr;
};
CommandLineAction ParseCommandLine(int argc, const char* const* argv, StartOptions& options,
                                   CommandLineProblem& refused);

// --play FILE: shows the recording FILE (made by this program's --record) in the window, 60 pictures a
// second, until it ends, Escape is pressed or the window is closed. The replay runner beside the program
// plays it in a scratch copy of the working folder, so nothing of the player's is written. Returns the exit
// code: 0, 1 when it cannot be shown, 2 when FILE is not a recording the runner accepts.
int PlayRecording(const char* path, const ProgramInfo& info);
// The largest recording --play shows (and nubera-replay --frames reads): larger ones are no session of a player.
inline constexpr long long kMostPlayedRecordingBytes = 64ll << 20;

// The whole start of a window program: --help prints the usage (exit 0), --version the version (exit 0), a
// refused command line its problem and the usage on stderr (exit 2); otherwise the options go to the
// platform (SetStartOptions) and programMain runs, or with --play the recording is shown instead. Returns the exit code. Called by the programs' main().
int RunFromCommandLine(int argc, char** argv, const ProgramInfo& info, int (*programMain)());
