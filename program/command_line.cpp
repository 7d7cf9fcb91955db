// The window programs' command line.
#include "program/command_line.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "common/printable_text.h"
#include "common/binary_file.h"
#include "program/desktop_language.h"
#include "common/set_import.h"
#include "program/recorder.h"
#include "program/settings.h"

#ifndef NUBERA_VERSION
// Fallback for a build that defines no NUBERA_VERSION: --version then prints the command's name
// followed by 0.
#define NUBERA_VERSION "0"
#endif

namespace {

// N of "--scale N": one digit 1..kMaxWindowScale, nothing else.
bool ParseScale(const char* text, int& scale) {
  // The tests run left to right, so text[1] is read only once text[0] is known to be a digit and
  // not the terminator. "3" passes; null, "", "0" and "12" fail and leave `scale` untouched.
  // Comparing one character works only while kMaxWindowScale is at most 9.
  if (text == nullptr || text[0] < '1' || text[0] > '0' + kMaxWindowScale || text[1] != '\0') return false;
  scale = text[0] - '0';
  return true;
}

// "--record" or "--play" when the argument is that option, alone or with "=FILE"; else nullptr.
const char* FileOption(const char* arg) {
  for (const char* name : {"--record", "--play"}) {
    const std::size_t n = std::strlen(name);
    // The character after the name decides: "--played" matches the first six characters of
    // "--play" but has 'e' next, so it is not the option. The name returned carries no value; the
    // caller uses its length to find the '='.
    if (std::strncmp(arg, name, n) == 0 && (arg[n] == '\0' || arg[n] == '=')) return name;
  }
  return nullptr;
}

void PrintUsage(std::FILE* out, const ProgramInfo& info) {
  // The arguments at the end must keep the order of the conversions in the text: command, title,
  // summary, largest scale, replay name.
  std::fprintf(out,
               "Usage: %s [OPTION]... [FILE]\n"
               "%s: %s\n"
               "\n"
               "  --fullscreen   start in full screen (F11 or Alt+Return switches)\n"
               "  --window       start in a window\n"
               "  --scale N      start with a window N times 640 x 480 (N from 1 to %d)\n"
               "  --mute         start with the sound off (M switches)\n"
               "  --lang ja|en   show Japanese or English for this run (L switches and remembers)\n"
               "  --record FILE  record the session into FILE, a script nubera-replay %s FILE runs\n"
               "                 again; FILE.json: the last state, FILE.trail: the states' changes\n"
               "  --play FILE    show the recording FILE in the window (Escape stops it)\n"
               "  --help         show this help and exit\n"
               "  --version      show the version and exit\n"
               "\n"
               "FILE, a stage set (.set) or a stage file (.dat), is copied into the stage folder (a different file\n"
               "of its name is replaced only when you say so) and opened.\n"
               "\n"
               "The volume, the mute, full screen, the window's scale and the language the player sets are\n"
               "kept in $XDG_CONFIG_HOME/nubera-shooter/settings.ini (else ~/.config/nubera-shooter/); the\n"
               "options above count for this run only.\n",
               info.command, ui::Text(info.title), info.summary, kMaxWindowScale, info.replayName);
}

}  // namespace

// Words are read left to right into a local StartOptions, and the first one that settles the
// outcome ends the reading: "--help --bogus" gives the help, "--bogus --help" is refused. Rules
// about combinations are checked after the loop, so they hold in whatever order the options were
// given.
CommandLineAction ParseCommandLine(int argc, const char* const* argv, StartOptions& options,
                                   CommandLineProblem& refused) {
  // Cleared first, so a result other than kRefused leaves both pointers null, whatever the caller
  // passed in.
  refused = CommandLineProblem{};
  StartOptions read;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0) return CommandLineAction::kHelp;
    if (std::strcmp(arg, "--version") == 0) return CommandLineAction::kVersion;
    if (std::strcmp(arg, "--fullscreen") == 0) {
      read.fullscreen = 1;
    } else if (std::strcmp(arg, "--window") == 0) {
      read.fullscreen = 0;
    } else if (std::strcmp(arg, "--mute") == 0) {
      read.muted = 1;
    } else if (const char* name = FileOption(arg); name != nullptr) {
      const std::size_t length = std::strlen(name);
      const bool joined = arg[length] == '=';
      // "--play=a" yields the text after the '='; "--play a" yields the next word, whatever it
      // looks like, or null at the end of the line.
      const char* value = joined ? arg + length + 1 : (i + 1 < argc ? argv[i + 1] : nullptr);
      // Steps over the word taken as the value, which the loop would otherwise read again as an
      // option or a file.
      if (!joined && value != nullptr) ++i;
      const bool record = std::strcmp(name, "--record") == 0;
      // "--record=" arrives here as an empty string and is refused like a missing value.
      if (value == nullptr || value[0] == '\0') {
        refused = {record ? "--record takes the file to record into" : "--play takes the recording to show", arg};
        return CommandLineAction::kRefused;
      }
      (record ? read.recordPath : read.playPath) = value;
    } else if (std::strcmp(arg, "--scale") == 0 || std::strncmp(arg, "--scale=", 8) == 0) {
      // Index 7 is just past "--scale", so it holds either the terminator or the '=' the condition
      // above has matched.
      const bool joined = arg[7] == '=';
      const char* value = joined ? arg + 8 : (i + 1 < argc ? argv[i + 1] : nullptr);
      if (!joined && value != nullptr) ++i;
      if (!ParseScale(value, read.scale)) {
        // The bound is written out in this text, so a change of kMaxWindowScale has to be made
        // here too.
        refused = {"--scale takes a whole number from 1 to 8", value != nullptr ? value : arg};
        return CommandLineAction::kRefused;
      }
    } else if (std::strcmp(arg, "--lang") == 0 || std::strncmp(arg, "--lang=", 7) == 0) {
      const bool joined = arg[6] == '=';
      const char* value = joined ? arg + 7 : (i + 1 < argc ? argv[i + 1] : nullptr);
      if (!joined && value != nullptr) ++i;
      if (value == nullptr || ui::FindLanguage(value) < 0) {
        refused = {"--lang takes ja or en", value != nullptr ? value : arg};
        return CommandLineAction::kRefused;
      }
      read.language = value;
    } else if (arg[0] != '-' && HasImportExtension(arg)) {
      if (read.openPath != nullptr) {
        refused = {"only one file can be opened", arg};
        return CommandLineAction::kRefused;
      }
      read.openPath = arg;
    } else {
      // A word with a leading dash never counts as a file, even if it ends in .set.
      refused = {arg[0] == '-' ? "unknown option" : "opens only a stage set (.set) or a stage file (.dat)", arg};
      return CommandLineAction::kRefused;
    }
  }
  if (read.openPath != nullptr && (read.recordPath != nullptr || read.playPath != nullptr)) {
    // A recording starts from the stage folder as it is; its replay would not have the file.
    refused = {"a file cannot be opened with --record or --play", read.openPath};
    return CommandLineAction::kRefused;
  }
  if (read.recordPath != nullptr && read.playPath != nullptr) {
    refused = {"--record and --play cannot be given together", "--play"};
    return CommandLineAction::kRefused;
  }
  if (read.recordPath != nullptr && read.muted == 1) {
    refused = {"--mute cannot be recorded (a recording starts with the sound on; M mutes it)", "--mute"};
    return CommandLineAction::kRefused;
  }
  // The only write to the caller's options, reached once every check has passed.
  options = read;
  return CommandLineAction::kRun;
}

int RunFromCommandLine(int argc, char** argv, const ProgramInfo& info, int (*programMain)()) {
  StartOptions options;
  CommandLineProblem refused;
  switch (ParseCommandLine(argc, argv, options, refused)) {
    case CommandLineAction::kHelp:
      PrintUsage(stdout, info);
      return 0;
    case CommandLineAction::kVersion:
      std::printf("%s %s\n", info.command, NUBERA_VERSION);
      return 0;
    case CommandLineAction::kRefused:
      // The refused word is the user's own text, so it goes through PrintableText before being
      // printed; the temporary string lives until the call ends.
      std::fprintf(stderr, "%s: %s: %s\n", info.command, refused.problem, PrintableText(refused.word).c_str());
      PrintUsage(stderr, info);
      return 2;
    case CommandLineAction::kRun:
      break;
  }
  KeepRunningPastFileSizeLimit();
  // A player who never chose a language meets the desktop's.
  options.defaultLanguage = DesktopLanguageOfEnvironment();
  // The default language has to be filled in before this call, which hands the options over.
  SetStartOptions(options);
  SetSettingsStore(SettingsFileStore());
  SetRecorder(recording::RecorderToFiles());
  // Playing replaces programMain altogether. The parser has already refused --play together with a
  // file or --record, so returning here skips neither.
  if (options.playPath != nullptr) return PlayRecording(options.playPath, info);
  if (options.openPath != nullptr && !OpenFileAtStart(options.openPath)) {
    std::fprintf(stderr, "%s: the file's path is too long to open\n", info.command);
    return 2;
  }
  // Falls back to "game" just as PlayRecording does when it names the program to the replay
  // runner.
  SetRecordedProgram(info.replayName != nullptr ? info.replayName : "game", info.dump);
  return programMain();
}
