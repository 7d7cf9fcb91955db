// Control of the headless backend by the replay runner and the tests: the script, the dump writer and the
// end of a run. docs/replay.md describes the script and what a run writes; platform/platform.h says what
// each operation does headless.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/dump_writer.h"
#include "platform/platform.h"

// Called by nubera-replay before the program starts: reads and checks a replay script whole. On a malformed
// line: false, and `error` (errorSize bytes) names the line.
bool HeadlessLoadScript(const char* path, char* error, int errorSize);

// The command words a script may use, each once, in the reader's order: index from 0; nullptr past the last.
// For the tests and the fuzz dictionary's check; the reader's table is the only list.
const char* HeadlessScriptCommand(int index);

// Called by nubera-replay before HeadlessLoadScript (the setting outlives every reset): with `confined`, the
// script's `shot`, `dump` and `events` files must lie inside the current folder (a relative path with no
// `..`, opened without following a link on the way), and a script that names one elsewhere is refused.
// Unit tests that never call it may write anywhere.
void HeadlessConfineOutputs(bool confined);

// Called by nubera-replay before the program starts (the setting outlives every reset): the last frame a
// run may reach, 100000 unless the command line raises it; past it the run ends with exit code 3, whatever
// the script's `close` says.
void HeadlessSetFrameCap(int frames);
// The frame of the loaded script's last `close`, -1 without one: nubera-replay --frames refuses a recording that
// closes past the cap.
int HeadlessScriptCloseFrame();

// The program's dump writer, set by nubera-replay: the backend calls it for every `dump` line of the script.
void HeadlessSetDumpWriter(DumpWriter writer);

// Called by nubera-replay --frames before the program starts: every picture FlipScreen shows is written to
// `out` as it is shown, 640 x 480 pixels of 4 bytes (B, G, R, unused), row by row. A write that fails (the
// reader has gone) ends the run with exit code 2.
void HeadlessSetFrameOutput(std::FILE* out);

// Called by nubera-replay when the program has returned (and by ExitProgram): writes the exit event, closes
// the event log and reports shots and dumps never reached on stderr. Returns exitCode.
int HeadlessFinish(int exitCode);

// ---- Direct control for unit tests that call the programs' operations without a script --------------
// Back to a fresh state: no key or button down, no pad, pointer (0, 0), clock 0, seed 1, empty queues,
// empty log, no sound or music loaded (pictures stay until PlatformEnd). The dump writer is kept.
void HeadlessReset();
// The next GetRandom call returns this value (queued in order, before the generator is used again).
void HeadlessQueueRandom(int value);
// Number of queued draws not yet taken (a test can check that the code drew exactly what it expected).
int HeadlessQueuedRandomCount();
void HeadlessSetKey(int scanCode, bool down);
void HeadlessSetMouse(int x, int y, int buttons);
// The pad, as the script's pad and axis lines set it: detaching lets go of everything; buttons and axes
// of a pad not attached are ignored. button: a PadButton number; axis 0 the left stick's x, 1 its y.
void HeadlessSetPadAttached(bool attached);
void HeadlessSetPadButton(int button, bool down);
void HeadlessSetPadAxis(int axis, int value);
// The millisecond clock as GetTickMs reads it from now on (it still moves with flips and waits).
void HeadlessSetClock(int ms);
void HeadlessQueueText(const char* utf8);  // next InputText: confirmed with this text
void HeadlessQueueCancel();                // next InputText: cancelled
void HeadlessQueueAnswer(QuestionAnswer answer);  // next AskQuestion: this button
// The event log so far: one JSON object a line, exactly as the replay runner writes it.
int HeadlessEventCount();
const char* HeadlessEvent(int index);
// The picture of the last FlipScreen (XRGB8888, 640 x 480, row by row) and the picture being drawn.
const std::uint32_t* HeadlessShownPicture();
const std::uint32_t* HeadlessDrawingPicture();
