// What the files of the headless backend share: the parsed script, the run's state and the event writers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/sound_file.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace headless_detail {

// A run ends after this frame at the latest (unless the command line raises it), with this exit code.
inline constexpr int kFrameCap = 100000;
inline constexpr int kFrameCapExitCode = 3;
// Exit code of every failure of the runner itself (script, rand queue).
inline constexpr int kRunnerErrorExitCode = 2;

enum class InputKind { kKey, kMouse, kButton, kFocus, kPadAttach, kPadButton, kPadAxis };

// Axes of the `axis` line, as InputChange::a.
inline constexpr int kPadAxisLeftX = 0;
inline constexpr int kPadAxisLeftY = 1;

// One input line (`key`, `mouse`, `button`, `pad`, `axis`): takes effect when frame `frame` begins.
struct InputChange {
  int frame;
  InputKind kind;
  int a, b;  // key: scan code, down; mouse: x, y; button: down, the button's bit (1 left, 2 right);
             // focus: gained, unused; pad attach: attached, unused; pad button: PadButton number, down;
             // axis: kPadAxisLeftX or kPadAxisLeftY, value
};

struct Answer {
  bool cancel;
  std::string text;
};

// A `type` line: text typed into a live line input when frame `frame` begins.
struct TypedText {
  int frame;
  std::string text;
};

// A `drop "FILE"` line: FILE (relative, inside the working folder) is dropped when frame `frame` begins.
struct DroppedFile {
  int frame;
  std::string path;
};

// One value of a `ticks` line: the clock reads of `frame` return these in script order.
struct TickValue {
  int frame;
  std::uint32_t value;
};

// A `shot` or `dump` line.
struct FrameOutput {
  int frame;
  std::string path;
  bool written;
};

// Everything the script asked for, complete before the program starts. The containers are filled before
// the frame loop and only read by index while it runs.
struct Script {
  std::uint64_t seed;
  std::int64_t clockMs;
  std::vector<std::int64_t> rands;
  std::vector<InputChange> inputs;  // sorted by frame, script order kept within a frame
  std::vector<Answer> answers;
  std::vector<QuestionAnswer> questionAnswers;  // `answer` lines
  std::vector<TypedText> typed;                 // `type` lines, by frame
  int dialogsLiveFrame = -1;                    // `dialogs live`: from this frame on; -1: never
  bool keysTypeNothing = false;                 // `keys type nothing`: a live line input's text comes from `type`
  std::string language = "ja";                  // `language CODE`: the run's language from its first frame
  std::vector<TickValue> ticks;                 // sorted by frame, script order kept within a frame
  std::vector<DroppedFile> drops;               // `drop` lines, sorted by frame
  std::vector<FrameOutput> shots;
  std::vector<FrameOutput> dumps;
  std::string eventsPath;
  int closeFrame;  // -1: none; the close in force
  // Closes after the first, in frame order: a close the program withdraws (KeepWindowOpen) gives way to the next.
  std::vector<int> laterCloses;
  std::size_t nextLaterClose = 0;
  std::vector<int> signalCloses;  // the frames of closes made by an end signal, which the program never withdraws
};

struct Run {
  int frame;              // 0 during start-up, then the frame being run
  bool closed;            // the window has been closed (close F reached)
  bool finished;          // the exit event has been written
  int withdrawnClose = -1;  // the frame of the last close the program withdrew (KeepWindowOpen); -1: none
  std::size_t nextInput;  // first entry of Script::inputs not yet applied
  std::size_t nextRand;
  std::size_t nextAnswer;
  std::size_t nextQuestionAnswer;
  std::size_t nextDrop;   // first `drop` line not yet handed to the program
  std::size_t nextTyped;  // first `type` line not yet handed to a dialog or passed over
  // The clock reads of the frame being run that a `ticks` line gives: its values are
  // Script::ticks[tickFirst..tickEnd), and tickCalls of them have been read. tickFrame -1: not looked up yet.
  int tickFrame = -1;
  std::size_t tickFirst, tickEnd, tickCalls;
  std::int64_t tickWaitMark;  // waitMs when the frame's last value was read
  std::uint8_t keys[256];
  int mouseX, mouseY, mouseButtons;
  bool padAttached;  // a pulled-out pad holds nothing: detaching clears the buttons and axes
  std::uint8_t padButtons[PadButton::kCount];
  int padLeftX, padLeftY;
  std::int64_t baseMs;  // `clock`, or the value HeadlessSetClock gave
  std::int64_t flips;   // flips since baseMs was set
  std::int64_t waitMs;  // waits since baseMs was set
  DumpWriter dumpWriter;
  std::FILE* eventFile;
  // Standing still: the window away by the script's focus lines, the program holding the clock.
  bool away = false;
  bool programHold = false;
  bool timeHeld = false;  // flips do not move the clock
  int volume = kVolumeMax;
  int muted = 0;
};

extern Script g_script;
extern Run g_run;

// What the command line allows every run of the process; no reset touches it.
struct Limits {
  bool confined = false;  // outputs only inside the current folder
  int frameCap = kFrameCap;
};
extern Limits g_limits;

// Whether a `shot`, `dump` or `events` name may be written: nullptr when it may, else the reason. Under
// confinement it is a relative path without `..`; and never, confined or not, the save file, the sets' progress
// file, a stage or set file of the stage folder or a file of the assets (the player's, which an output would
// replace).
const char* OutputNameProblem(const std::string& path);
// A `drop` line's file: a relative path without `..` (whatever the confinement of outputs).
bool DropNameAllowed(const std::string& path);
// Called at each frame's start (ApplyDueInput): the `drop` lines due by the current frame go to the program's
// queue (TakeDroppedFile). A file that resolves outside the working folder through a link stops the runner.
void HandOverDueDrops();
// Creates (or empties) an output file for writing. Under confinement every folder on the way and the file
// itself are opened without following links, and only a regular file is written; never blocks on a FIFO.
// nullptr (errno set) when it cannot be.
std::FILE* OpenOutputFile(const char* path);

// Back to the state of a fresh process; drops the script and closes the event file.
void ResetAll();
// Applies every input change due by the current frame.
void ApplyDueInput();
// The pad's state, for the script and the unit tests' controls alike. Pulling the pad out lets go of every
// button and centres the stick; a button or axis change while no pad is attached has no effect.
void SetPadAttached(bool attached);
void SetPadButton(int button, bool down);
void SetPadAxis(int axis, int value);
// Writes the shots and dumps asked for after `frame`.
void WriteFrameOutputs(int frame);
// Stops the run because of a fault of the script: message on stderr, exit event, exit code 2.
[[noreturn]] void RunnerError(const char* message);

// ---- Event log (events.cpp): each writer appends one line to the file and to the in-memory log ---------
bool OpenEventFile(const char* path);  // false when it cannot be created
bool EventFileOpen();
void CloseEventFile();
void ClearEventMemory();
void LogNamedEvent(const char* type, const char* name, int mode, bool withMode);
void LogMessageBoxEvent(const char* caption, const char* text, MessageIcon icon);
void LogInputEvent(int maxBytes, bool confirmed, const char* text);
void LogQuestionEvent(const char* caption, const char* text, QuestionAnswer answer);
void LogExitEvent(int code);

// ---- Sounds (sound.cpp) -----------------------------------------------------------------------------
void ReleaseSounds();
// Length in milliseconds of a WAV or standard MIDI file held in memory; -1 when it is not one. The reader
// is the one both backends' loaders check files with (common/sound_file.h).
using ::MidiLengthMs;
using ::WavLengthMs;

// A live dialog's last picture becomes the shown one, as the window shows it: a box opening next is drawn over it.
void KeepShownPicture(const std::uint32_t* pixels);

// Appends `add` milliseconds of waiting to the clock.
void AddWaitMs(std::int64_t add);

// The window went away or came back, or the program held the clock: the clock stands still or goes on.
void UpdateStandingStill();

}  // namespace headless_detail
