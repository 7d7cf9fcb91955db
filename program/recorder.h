// A recording of a real session (--record FILE): a replay script that makes nubera-replay run the session
// again exactly, its last state dump, and a trail of what changed in the dump frame by frame.
//
// The program layer hands it to the platform at start (RecorderToFiles, SetRecorder in platform.h), and the
// SDL backend drives it: Start from PlatformInit, Input at every frame's start (a dialog's frames too),
// Typed for every text the window typed into a line input, ClockRead for every read of the millisecond clock,
// EndFrame at every frame's end, Close when the window was closed, Finish at the end. Nothing here touches
// SDL, so the tests run it directly. Once started it allocates nothing. A file that cannot be written is said once on stderr and
// the recording stops; the program goes on. A link, FIFO or device at any of the three names is never
// written; a script cut by a failed write is renamed FILE.incomplete.
//
// What it writes next to FILE:
//   FILE        the script: `seed`, `clock`, `dialogs live`, `keys type nothing`, input lines and `type` under
//               `at F`, `ticks F V ...`
//               with every clock value read in frame F, `close F` for each close (`close F again` after a
//               withdrawn one; `signal` for an end signal)
//   FILE.json   the state dump after the last frame that ended
//   FILE.trail  one line for each frame whose dump changed: "F key=HASH ..." for every top-level key whose
//               value changed (HASH: FNV-1a of the value's JSON text, 8 hex digits); `frame` is left out
#pragma once

#include <cstdint>

#include "platform/dump_writer.h"
#include "platform/platform.h"

namespace recording {

// What the program reads of the window at a frame's start, as the replay script can set it.
using InputState = RecordedInput;
// Nothing held, pointer at (0, 0), window active, no pad: how a replay starts.
InputState StartingInput();

// Opens FILE and writes the script's head. `program` is "game" or "editor" (named in a comment); a language
// other than "ja" is named in a `language` line (null: the string tables' language in use, ui::CurrentLanguage).
// False (said on stderr) when FILE cannot be created, or
// something other than a regular file is at FILE, FILE.trail or FILE.json.
bool Start(const char* path, const char* program, std::uint64_t seed, int clockMs, DumpWriter writer,
           const char* language = nullptr);
bool Active();
// The input of `frame` (1 and on), as the program will read it: the lines of what changed since the last.
void Input(int frame, const InputState& input);
// A value the program read from the clock in the frame being run.
void ClockRead(int value);
// A wait that polls the clock (the game-over pause) was ended by the window's close. Its replay ends the
// same wait by the clock instead (the runner's close comes only after the frame): the poll after the last
// one read is given a clock 2^30 ms on, past any wait's end.
void WaitCutShort();
// Text the window typed into a line input in `frame` (a key's in the keyboard's layout, an input method's), as
// a `type` line: under `keys type nothing` the key lines type none.
void Typed(int frame, const char* text);
// A line input's answer: the text stored, or cancelled. For scripts that answer dialogs at once; a recording
// runs its dialogs live and never writes these.
void LineInput(bool confirmed, const char* text);
void Question(QuestionAnswer answer);
// The end of `frame` (0: start-up): its clock values, its state dump into memory and the trail. A frame
// that ends a second time (a close withdrawn) keeps its first dump.
void EndFrame(int frame);
// The window was closed after `frame` (endSignal: by SIGTERM, SIGINT or SIGHUP, never asked about); a close at
// the frame of the last one written is the same close.
void Close(int frame, bool endSignal = false);
// Writes FILE.json and closes the files.
void Finish();

// What the program layer hands the platform (SetRecorder): the operations above.
RecorderSink RecorderToFiles();

// ---- Pure helpers, shared with the tests that read recordings back ------------------------------------

// A top-level member of a JSON object: its name and its value, as byte ranges of the text.
struct Member {
  int nameStart, nameLength;
  int valueStart, valueLength;
};
// Splits the JSON object in text[0..length) into its top-level members (at most max). Returns their
// number, or -1 when the text is not one object.
int SplitMembers(const char* text, int length, Member* members, int max);
// 32-bit FNV-1a of bytes.
std::uint32_t HashBytes(const char* bytes, int length);

}  // namespace recording
