// The one interface through which the game, the editor and the ui library above them reach the window, input,
// sound, clock and drawing. It knows nothing of the layers above it (ui/, program/).
//
// Two backends implement it and the executable links exactly one: platform/sdl (a real window) and
// platform/headless (scripted runs for nubera-replay and the tests). No SDL type appears here.
// All texts are UTF-8. Positions are pixels of the 640 x 480 picture, origin top left, y downward.
// Asset paths may use '\' or '/' as separator ("イメージパック\\haikei01.png"); they are read through
// the archive layer (common/asset_file.h).
#pragma once

#include <cstdint>

#include "platform/dump_writer.h"

// 0x00RRGGBB.
using Color = std::uint32_t;

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr int kInvalidHandle = -1;
inline constexpr int kDrawTargetBackBuffer = -2;

// Keyboard scan codes of the platform's numbering (index of KeyHoldCounters and of ReadKeyboard's table).
namespace Key {
inline constexpr int kEscape = 1;
inline constexpr int k1 = 2;  // 1..9 are 2..10, 0 is 11
inline constexpr int k0 = 11;
inline constexpr int kMinus = 12, kEquals = 13;
inline constexpr int kBackspace = 14;
inline constexpr int kTab = 15;
inline constexpr int kQ = 16, kW = 17, kE = 18, kR = 19, kT = 20, kY = 21, kU = 22, kI = 23, kO = 24, kP = 25;
inline constexpr int kReturn = 28;
inline constexpr int kLeftCtrl = 29;
inline constexpr int kA = 30, kS = 31, kD = 32, kF = 33, kG = 34, kH = 35, kJ = 36, kK = 37, kL = 38;
inline constexpr int kLeftShift = 42;
inline constexpr int kZ = 44, kX = 45, kC = 46, kV = 47, kB = 48, kN = 49, kM = 50;
inline constexpr int kRightShift = 54;
inline constexpr int kLeftAlt = 56;
inline constexpr int kSpace = 57;
inline constexpr int kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65, kF8 = 66, kF9 = 67,
                     kF10 = 68;
inline constexpr int kKeypadMinus = 74, kKeypadPlus = 78;
inline constexpr int kF11 = 87, kF12 = 88;
inline constexpr int kKeypadEnter = 156;
inline constexpr int kRightCtrl = 157;
inline constexpr int kRightAlt = 184;
inline constexpr int kUp = 200, kLeft = 203, kRight = 205, kDown = 208;
}  // namespace Key

enum class MessageIcon { kError, kInformation };
// A question's answer (ui/dialog.h): the buttons はい / いいえ / キャンセル.
enum class QuestionAnswer { kYes, kNo, kCancel };

// Every operation below says who calls it, its units and what the headless backend does. "Both programs"
// means the game (game/) and the editor (editor/). The drawing and text operations are implemented once, in
// platform/shared, for both backends: the headless picture is exactly what the window shows. The headless
// rules for the clock, the script and the event log are described in docs/replay.md.

// ---- Start-up and end ------------------------------------------------------------------------------
// Called by both programs' start-up in the order they list them, and PlatformEnd once at their end.

// 1: windowed, 0: full screen; read by the next PlatformInit, where the player's remembered full screen and
// a start option (SetStartOptions) win over it. Returns 0. Headless: ignored.
int ChangeWindowMode(int windowed);
// 0: no log. The platform never writes a log file either way. Returns 0. Headless: the same.
int SetLogOutput(int on);
// Opens the window, the font, sound and the instance lock shared by the game and the editor, and seeds the
// random generator from the time. 0, or -1 with one line to stderr (no display, no font, the game or the
// editor already running). Headless: no window, sound or lock; seeds from the script's `seed`.
int PlatformInit();
// Releases every picture, sound and glyph, the window and the lock. Returns 0. Headless: the same (no window).
int PlatformEnd();
// kDrawTargetBackBuffer -> 0; anything else -> -1. Headless: the same.
int SetDrawTarget(int target);
// The archive extension without the dot ("pack"), used from the next asset load on (common/asset_file.h).
// Returns 0. Headless: the same; a null extension is refused with -1.
int SetArchiveExtension(const char* extension);
// Called by the game's start-up with 9 (bold); the editor keeps the default normal weight. Makes the glyphs
// of that weight at once, so no text is rasterised in the frame loop. Returns 0. Both backends: shared.
int SetFontThickness(int thickness);
// The window's title (UTF-8). 0, or -1 without a window. Headless: 0, nothing shown.
int SetWindowTitle(const char* title);
// Called by each program's main before anything else: the program's icon (resource 101), size x size
// ARGB8888 pixels row by row, size 1..kMaxProgramIconSize. The platform keeps a copy. Returns 0, or -1 for
// a null or out-of-range icon. Headless: checks the same and keeps nothing.
inline constexpr int kMaxProgramIconSize = 128;
int SetProgramIcon(const std::uint32_t* argb, int size);
// 101: shows the icon given to SetProgramIcon as the window's icon. 0, or -1 without a window, for another
// number or when no icon was given. Headless: 0, nothing shown.
int SetWindowIcon(int resourceId);
// Called by the game when it cannot create its save file on the player's request: ends the program at once
// with this exit code, without PlatformEnd; open files are flushed. Headless: writes the exit event and
// closes the event log first.
[[noreturn]] void ExitProgram(int code);

// ---- Frame ----------------------------------------------------------------------------------------
// Called by both programs' frame loops before the first frame and after every FlipScreen: handles the
// window's messages; the keys and mouse read until the next call are those of the frame about to run.
// Non-zero: the window was closed and the program must end. Headless: ends the frame (writes the script's
// shots and dumps due), starts the next one with the script's input for it, and returns non-zero after the
// script's `close` frame. The first call of a run ends start-up: assets that fail to load from then on are
// not listed by TakeAssetFailures. SDL: SIGTERM, SIGINT and SIGHUP count as the window closed.
int ProcessMessage();
// Called only by waits that poll inside a frame (the play field's three-second game-over pause): like
// ProcessMessage, but it does not end a frame. SDL: sleeps 1 ms a call. Headless: the clock moves 1 ms a call.
int ProcessMessageInWait();
// Called by the editor's loop when ProcessMessage reported a closed window, before it asks about unsaved
// changes: the close is withdrawn, and ProcessMessage returns 0 again until the window is closed anew. False
// when the end cannot be withdrawn (SDL: it came from an end signal, which is never questioned): the program
// must end. Headless: the script's `close` is spent, true (false for `close F signal`); the run goes on until
// the script's next `close`, the program's end or the frame cap.
bool KeepWindowOpen();
// Called by both programs at the start of each frame: the picture becomes black. Returns 0. Both backends:
// shared.
int ClearScreen();
// Called by both programs at the end of each frame: shows the picture. SDL: paced to exactly 60 frames a
// second, like a display's vertical blank; a late frame waits for the next slot. Returns 0, or -1 before
// PlatformInit. Headless: keeps the picture for `shot` and moves the clock by 1/60 s; no wait.
int FlipScreen();

// ---- Pictures (both backends: shared) ----------------------------------------------------------------
// MakeColor, LoadImage and LoadImageSheet are called by both programs' start-up, before the frame loop.

// r, g, b 0..255 (clamped) -> 0x00RRGGBB.
Color MakeColor(int r, int g, int b);
// A PNG, BMP or JPEG asset; flags are unused. A handle, or kInvalidHandle (missing or undecodable file, or
// one whose header claims more than 2048 x 2048 pixels; one stderr line says which and why).
int LoadImage(const char* path, int flags);
// Cuts a picture into cells numbered left to right, then top to bottom (cellWidth x cellHeight pixels each);
// fills handles[0..cells-1]. Returns 0, or -1 and fills nothing. flags are unused.
int LoadImageSheet(const char* path, int cells, int columns, int rows, int cellWidth, int cellHeight,
                   int* handles, int flags);
// A picture that is mostly another one already loaded (the same picture with its words in another language):
// drawn exactly as LoadImage / LoadImageSheet would draw it, but only the pixels of each row from the first to
// the last that differ from the picture of handle `base` are kept; the rest are read from the base, which stays
// loaded. A picture of another size, or an invalid base, is kept whole. Called by both programs' start-up, after
// the base. Returns as LoadImage / LoadImageSheet.
int LoadImageVariant(const char* path, int base);
int LoadImageSheetVariant(const char* path, int base, int cells, int columns, int rows, int cellWidth,
                          int cellHeight, int* handles);
// Bytes of memory every picture loaded holds for its pixels (colours, alpha, the runs of each row; black
// pixels take none): for the tests and the memory figures. Both backends: shared.
std::size_t PicturePixelBytes();
// Called by both programs' frames: draws a picture with its top-left corner at (x, y), clipped to the
// picture. transparent != 0: black pixels and the picture's alpha are transparent. An invalid handle draws
// nothing and returns -1; otherwise 0.
int DrawImage(int x, int y, int handle, int transparent);
// Called by the play field's fade-in: scales every colour drawn after it, per channel 0..255 (255: unchanged).
int SetDrawBrightness(int r, int g, int b);
// Called by the editor's frame for what its background does not show (the test button, the rectangle being
// dragged): a box from (x1, y1) to (x2, y2) (picture pixels, both corners included, either order), filled
// when filled != 0, else its one-pixel outline, under the draw brightness and clipped to the picture.
// Returns 0.
int DrawBox(int x1, int y1, int x2, int y2, Color color, int filled);

// ---- Text (both backends: shared; 16-pixel Japanese gothic, glyphs made before the loop) ---------------
// Called by both programs' frames. (x, y) is the top-left corner of the first line; '\n' starts a line 16
// pixels lower. edgeColor != 0: a one-pixel edge of that colour around the text. Returns 0; allocates
// nothing.
int DrawText(int x, int y, const char* text, Color color, Color edgeColor);
// printf-style text, at most 1023 bytes after formatting, without an edge. Returns 0.
int DrawTextFormat(int x, int y, Color color, const char* format, ...) __attribute__((format(printf, 4, 5)));
// Called by both programs' frames to place a text (centring it, fitting it in its box): the width in pixels
// of its widest line as DrawText draws it in the weight in use; 0 for null. Allocates nothing for the
// programs' texts. Headless: the same, measured with the same glyphs, so layouts match the window's.
int GetTextWidth(const char* text);

// ---- The canvas at full brightness (both backends: shared) -------------------------------------------
// Texts whose glyphs every weight's set holds besides the characters of Shift-JIS (the string tables of
// every language, so a language chosen in the loop finds its glyphs made): source(i) for i = 0, 1, ... until
// it gives nullptr. Called by the ui library's start (ui::StartUi) before PlatformInit; without it such a
// character is made on first use.
using GlyphTextSource = const char* (*)(int index);
void SetGlyphTextSource(GlyphTextSource source);
// How the platform reaches the string tables' languages without knowing them: `use` makes a language ("ja",
// "en") the one in use (false: it has no table), `inUse` names the one in use. Called by the ui library's
// start (ui::StartUi) before PlatformInit, which starts the run's language through it (SDL: --lang, else the
// player's, else the start options' default, else Japanese; headless: the script's `language` line, else Japanese); a recording names it.
// Without this call (a test harness) the language is left as it is and recordings say nothing of it.
struct LanguageSource {
  bool (*use)(const char* code);
  const char* (*inUse)();
};
void SetLanguageSource(LanguageSource source);

// What the ui library (ui/) draws its boxes, prompts, lists and bands with; the draw brightness does not
// apply. Called only by ui/ and the backends. Headless: the same, into the in-memory picture.

// The picture being drawn: XRGB8888, kScreenWidth x kScreenHeight, row by row.
std::uint32_t* CanvasPixels();
// A filled rectangle (picture pixels, clipped to the picture).
void FillCanvasRect(int x, int y, int w, int h, std::uint32_t color);
// One line of text, its top-left corner at (x, y), without an edge.
void DrawCanvasText(int x, int y, const char* utf8, std::uint32_t color);
// The width in pixels that DrawCanvasText gives the text.
int CanvasTextWidth(const char* utf8);
inline constexpr int kCanvasTextHeight = 16;
// Makes the glyphs of a text ready (a typed name), outside the frame loop (inside a modal wait).
void PrepareGlyphs(const char* utf8);
// The colour a picture handle shows on average when drawn with transparency over `background` (its pixels'
// mean colour, blended by how much of it is see-through): one block of a thumbnail. Worked out once per
// handle; an invalid handle gives the background.
std::uint32_t PictureMeanColor(int handle, std::uint32_t background);

// ---- Sound and music ------------------------------------------------------------------------------
// Loaded by the game's start-up; played and stopped by its scenes and the play field. SDL without a sound
// device: everything loads as kInvalidHandle and playing it does nothing.

// Play modes of PlaySound, PlayMusic and PlayMusicFile, with the values the event log shows.
inline constexpr int kPlayWait = 0;        // returns when it has ended (window messages still handled)
inline constexpr int kPlayBackground = 1;  // starts it and returns at once; music plays once
inline constexpr int kPlayLoop = 3;        // music only: background, looping from the start
inline constexpr int kPlayFromStart = 1;   // PlaySound's fromStart: a copy still playing starts again

// A WAV asset that may sound as `buffers` overlapping copies (1..8); the third argument is unused.
// A handle, or kInvalidHandle (also for a file whose data is cut short or empty: one stderr line).
// Headless: reads the file's length for the clock; nothing is heard.
int LoadSound(const char* path, int buffers, int unused);
// mode kPlayWait or kPlayBackground; kPlayWait drops the presses made while it sounds. A copy starts unless
// one already sounds, the mode is kPlayBackground and fromStart is 0; when every copy sounds, the oldest
// starts over. 0, or -1 for an invalid handle or mode. Headless: logs a `sound` event; kPlayWait moves the
// clock by the sound's length.
int PlaySound(int handle, int mode, int fromStart);
// Silences every copy. 0, or -1 for an invalid handle. Headless: logs a `stopsound` event.
int StopSound(int handle);
// A MIDI asset, played through a General MIDI soundfont; kInvalidHandle also when no soundfont is
// installed, and for a tune without notes, with chunks cut short or without a finite length (one stderr
// line). Headless: reads the file's length from its tempo map.
int LoadMusic(const char* path);
// mode kPlayLoop, kPlayBackground or kPlayWait. One piece plays at a time. 0, or -1 for an invalid handle
// or mode. SDL: a looping piece is started again from the frame loop when it ends. Headless: logs a `music`
// event; kPlayWait moves the clock by the piece's length.
int PlayMusic(int handle, int mode);
// Stops the piece if it is the one playing. 0, or -1 for an invalid handle. Headless: logs `stopmusic`.
int StopMusic(int handle);
// Called by the game's start-up with "zettai.mid" and kPlayWait: plays a MIDI file from the working folder
// (not an asset), read without blocking and only when it is a regular file. -1 at once when there is no
// such file or it is not a playable tune (then one stderr line); 0 without a soundfont (nothing to wait for).
// Headless: logs a `music` event; kPlayWait moves the clock by the file's length.
int PlayMusicFile(const char* path, int mode);

// ---- Input ----------------------------------------------------------------------------------------
// ReadKeyboard, GetMousePosition and GetMouseButtons are called once a frame, at its start, by both
// programs' input step (play::ReadFrameInput). They report the state ProcessMessage left for that frame: a
// key or button pressed and released between two frames still reads as down in the next one. Headless: the
// state the script set for the frame.

// keys[code] = 1 for every key down, by scan code. Returns 0 (headless: -1 for a null table).
int ReadKeyboard(std::uint8_t keys[256]);
// One key of the same state, 1 or 0; the programs read the whole table instead (the tests use it).
int IsKeyDown(int scanCode);
// Picture pixels, also when the window is scaled or full screen; outside the picture when the pointer is
// beside it. Returns 0.
int GetMousePosition(int* x, int* y);
// Bit 0 is the left button, bit 1 the right one (the editor's pick): down now, or pressed since the last
// frame. Headless: `button [left|right] down|up`.
int GetMouseButtons();
// Called by the game every frame with 0: the pointer is hidden over its window. Only a change reaches the
// window system. Returns 0. Headless: ignored.
int SetMouseCursorVisible(int visible);

// ---- Gamepad ----------------------------------------------------------------------------------------
// Buttons by the platform's numbering (index of ReadGamepad's table), named as on an Xbox-style pad.
namespace PadButton {
inline constexpr int kA = 0, kB = 1, kX = 2, kY = 3, kBack = 4, kStart = 5, kLeftShoulder = 6,
                     kRightShoulder = 7, kUp = 8, kDown = 9, kLeft = 10, kRight = 11;
inline constexpr int kCount = 12;
}  // namespace PadButton
inline constexpr int kPadAxisMin = -32768;  // left or up
inline constexpr int kPadAxisMax = 32767;   // right or down

// Called by the frame loops' input step, once a frame. Fills buttons (1: down) and the left stick's axes;
// returns 1 while a pad is attached, else 0 with every button up and the stick at 0. SDL: the first game
// controller attached (SDL's mapping database, or SDL_GAMECONTROLLERCONFIG for others), plugged in or pulled
// out at any time; when it goes the next one attached takes over; a press between two frames reads as down
// for one frame. Headless: the script's pad and axis lines, no pad at start.
int ReadGamepad(std::uint8_t buttons[PadButton::kCount], int* leftX, int* leftY);

// ---- Clock and random -----------------------------------------------------------------------------
// Called by the play field (game/play) for the stage-end timing (time of the last break, clear wait,
// game-over pause): milliseconds since an arbitrary start; wraps like a 32-bit counter, so only differences
// count. Headless: the script's `clock` + the flips' 1/60 s + every wait (see docs/replay.md).
int GetTickMs();
// Called by the game's select screen and map choice and by the play field (new balls' directions):
// uniform 0..max inclusive (max < 0 reads as 0), no modulo bias; seeded once by PlatformInit. Headless: the
// script's queued `rand` values first, then a generator seeded by `seed`; a queued value outside 0..max
// stops the runner with exit code 2.
int GetRandom(int max);

// ---- Assets that could not be loaded ------------------------------------------------------------------
inline constexpr int kMaxAssetFailureNames = 40;  // more would not fit a box; the rest are only counted
// Called once, by the start-up report of both programs (ui/asset_report.cpp) before their first frame: the
// number of assets that could not be loaded so far (each also had its stderr line), with the base names of
// the first ones in names[0..maxNames-1] (valid until PlatformEnd). From then on, and from the first
// ProcessMessage in any case, failures go to stderr only and this returns 0. Headless: the same.
int TakeAssetFailures(const char** names, int maxNames);

// ---- Standing still: a paused frame loop, the help screen, a window in the background ------------------
// 1 while the window has the keyboard focus and is not minimised (1 at start). Called by the frame loops at
// the start of each frame. While it is 0 the clock stands still and every sound and the music pause where
// they are; once a frame has been shown in that state, ProcessMessage and every wait of the platform return
// only when the window is back (or closed), waiting for window events without using the processor.
// Headless: 0 from a `focus lost` line's frame until a `focus gained` line's; frames pass as the script
// says, and frames flipped meanwhile do not move the clock.
int IsWindowActive();
// hold != 0: from now on the millisecond clock stands still and every sound and the music pause where they
// are, until HoldTime(0). Called by the frame loops around the frames they show paused or with the help
// screen. Returns 0. Headless: frames flipped while held do not move the clock.
int HoldTime(int hold);
// Draws, ignoring the draw brightness, the picture shown when the clock began to stand still (HoldTime(1) or
// the window going away), each channel scaled by dimOf256 / 256 (0..256; 256: as it was). Called by the ui
// library's standing-still picture (ui/still.cpp). Returns 0. Both backends: shared.
int DrawHeldPicture(int dimOf256);
// What the platform's own waits (a sound played to its end, a dialog) draw while the window is away, called
// with 1 (the paused label): set by the ui library's start (ui::StartUi, from both programs' start-up). None
// set: the held picture as it was. Headless: kept; nothing stands still inside a headless wait.
using StandingStillPainter = int (*)(int label);
void SetStandingStillPainter(StandingStillPainter painter);

// ---- Sound level ------------------------------------------------------------------------------------
inline constexpr int kVolumeMax = 100;
inline constexpr int kVolumeStep = 10;
// volume 0..kVolumeMax (others are limited to it), muted 0 or 1: every sound and the music follow at
// once. Called by the frame loops on the player's keys. SDL: scales the mixer's own levels; remembered
// between runs through the settings store (SetSettingsStore). Headless: only kept, for
// the dumps. Both start at kVolumeMax, not muted. Returns 0.
int SetSoundLevel(int volume, int muted);
// The level in force; called by the frame loops' indicator and the dumps. Either pointer may be null.
// Returns 0. Headless: the level kept.
int GetSoundLevel(int* volume, int* muted);

// ---- Start options and remembered settings -----------------------------------------------------------
// What a program was asked on its command line; -1 (or scale 0) leaves a choice to the remembered settings.
struct StartOptions {
  int fullscreen = -1;  // 1 full screen, 0 a window
  int scale = 0;        // 1..kMaxWindowScale: the window's whole-number scale
  int muted = -1;       // 1: start muted
  const char* recordPath = nullptr;  // --record FILE: the session is recorded into FILE (see docs/replay.md)
  const char* playPath = nullptr;    // --play FILE: the window shows that recording instead of the program
  const char* language = nullptr;    // --lang CODE: the language of this run ("ja", "en"), over the settings
  // The language when neither --lang nor the player's settings name one (the program layer's choice: the
  // desktop's); null: Japanese.
  const char* defaultLanguage = nullptr;
  const char* openPath = nullptr;    // FILE: a stage set or stage file to open (the program layer hands it to
                                     // OpenFileAtStart; the window ignores it)
};
inline constexpr int kMaxWindowScale = 8;
// Called by the program layer's start (program/command_line.cpp; never by the replay runner) before
// PlatformInit. SDL: the options win over the player's remembered settings (SetSettingsStore) for this run
// and are never remembered. Headless: ignored.
void SetStartOptions(const StartOptions& options);

// How the picture fills the window: as large as fits with its 4:3 shape, enlarged sharply between whole
// scales, or only at the largest whole-number scale.
inline constexpr int kScalingFit = 0;
inline constexpr int kScalingWhole = 1;
// The settings the window keeps for the player between runs.
struct PlayerSettings {
  int volume = kVolumeMax;    // 0..kVolumeMax
  int muted = 0;              // 0 or 1
  int fullscreen = 0;         // 0 or 1
  int scale = 0;              // the windowed whole-number scale, 1..kMaxWindowScale; 0: none remembered
  int scaling = kScalingFit;  // kScalingFit or kScalingWhole
  char language[8] = {};      // a table's file name ("ja", "en"); empty: none remembered
};
// Where the player's settings are kept between runs, without the platform knowing how: `read` is called once
// by PlatformInit and gives the remembered settings (defaults when there are none; false: there is nowhere to
// keep settings, so the window goes by ChangeWindowMode and no change is handed on); `changed` is called with
// all of them whenever the player changes one in the window (volume and mute keys, F11, resizing the window,
// RememberLanguage), from the frame loop, so it allocates nothing. Called by the program layer's start
// (program/command_line.cpp, the settings file of program/settings.h) before PlatformInit. Without this call
// nothing is remembered. Headless: ignored (the runner never reads or writes the player's settings).
struct SettingsStore {
  bool (*read)(PlayerSettings* settings);
  void (*changed)(const PlayerSettings& settings);
};
void SetSettingsStore(SettingsStore store);

// Called by both programs' frames when the player switches the language (the L key), after ui::SetLanguage:
// `code` ("ja", "en") becomes the player's language. SDL: handed to the settings store at once, as the
// volume is. Headless: nothing.
void RememberLanguage(const char* code);


// ---- Files opened or dropped on the window ------------------------------------------------------------
inline constexpr int kDroppedPathBytes = 4096;  // longer paths are refused, never cut
inline constexpr int kMaxDroppedFiles = 8;       // files waiting at once; more dropped meanwhile are forgotten
// Called by the program layer's start (a file named on the command line) before PlatformInit, and by the
// replay runner's --open: the file waits as if dropped on the window before the first frame. False when the
// path is longer than kDroppedPathBytes - 1 or the queue is full. Both backends: the same.
bool OpenFileAtStart(const char* path);
// Called by both programs' frames, once a frame where they can act on a file: 1 and the path (UTF-8, zero
// ended, at most size bytes) of the earliest file opened or dropped on the window and not yet taken, else 0.
// SDL: a file dropped from the file manager (an absolute path). Headless: the script's `drop "FILE"` lines
// from their frame on (FILE relative to the working folder).
int TakeDroppedFile(char* path, int size);

// ---- The program layer's needs (program/: the window programs' command line and --play) ----------------
// Called by the program layer's start (program/command_line.cpp) before PlatformInit, with the replay
// runner's name of the program ("game" or "editor") and its state dump: what a --record recording names and
// dumps. Headless: ignored (the runner names the program itself).
void SetRecordedProgram(const char* replayName, DumpWriter dump);
// What the program reads of the window at a frame's start, as a replay script can set it.
struct RecordedInput {
  std::uint8_t keys[256];  // by the platform's scan code, 1: down
  int mouseX, mouseY;      // picture pixels
  int buttons;             // bit 0 left, bit 1 right
  int active;              // IsWindowActive
  int padAttached;
  std::uint8_t pad[PadButton::kCount];
  int padX, padY;
};
// The writer of a recording (--record FILE; the program layer's, program/recorder.h), fed by the window from
// PlatformInit to PlatformEnd: `start` once in PlatformInit (the seed, the clock in ms, the language in use;
// false: nothing is recorded), `input` at every frame's start with what the frame will read (a dialog's frames
// too), `clockRead` for every read of the millisecond clock, `waitCutShort` when a clock-polling wait was
// ended by a close, `typed` for every text the window typed into a line input, `endFrame` at every frame's end,
// `close` when the window was closed (endSignal: by a signal), `finish` at the end. Called by the program
// layer's start (program/command_line.cpp) before PlatformInit; without it --record records nothing.
// Headless: ignored (a replay is a script already).
struct RecorderSink {
  bool (*start)(const char* path, const char* program, std::uint64_t seed, int clockMs, DumpWriter writer,
                const char* language);
  void (*input)(int frame, const RecordedInput& input);
  void (*clockRead)(int value);
  void (*waitCutShort)();
  void (*typed)(int frame, const char* text);
  void (*endFrame)(int frame);
  void (*close)(int frame, bool endSignal);
  void (*finish)();
};
void SetRecorder(RecorderSink sink);
// Called by --play (program/play.cpp) before it starts: SIGTERM, SIGINT and SIGHUP from now on end the
// program the ordinary way (PlatformInit does the same). Headless: nothing; no signal is watched.
void WatchEndSignals();
// True once an end signal came. Called by --play's wait for the runner. Headless: false.
bool EndSignalReceived();

// ---- Modal frames: what a dialog of the ui library (ui/dialog.cpp) needs of a backend --------------------
// The message box, the question and the line input are drawn and run above the platform, the same code in
// both backends; a backend only feeds them input and shows their picture. Called only by ui/dialog.cpp.

enum class ModalEventKind { kKeyDown, kKeyUp, kText, kComposition, kMouseDown, kMouseUp, kWheel, kPadDown, kPadUp };
struct ModalEvent {
  ModalEventKind kind;
  int code;           // key: the platform's scan code; pad: PadButton; mouse: 1 left, 2 right; wheel: rows, + down
  bool repeat;        // a key down made by holding the key
  bool shift;         // Shift held with a key down
  int x, y;           // mouse: picture pixels
  const char* text;   // kText, kComposition: UTF-8, valid until the next call
  int cursor;         // kComposition: characters into text
};
// A dialog opens: the program's half-drawn picture is put aside (it comes back at EndModal) and presses
// already made belong to the frame before. textInput: the keyboard types text (the line input). Returns the
// picture shown when it opened, the dialog's background; nullptr without a window (SDL before PlatformInit).
// Headless: the same, from the shown picture.
const std::uint32_t* BeginModal(bool textInput);
// The dialog's next input: 1 with an event, 0 when none came for a while (SDL: 100 ms, presenting the canvas
// again when the window lost it; headless: the end of a frame), -1 when the window was closed.
// Headless: a frame ends at each 0 after the script's input of the frame has been handed over: the canvas
// becomes the shown picture (shots and dumps of that frame see the dialog) and the next frame's key, mouse,
// pad and `type` lines become events. SDL while recording (--record): the same, on the frames' schedule, from
// each frame's recorded input; every text the window typed is recorded as `type` (keys type nothing).
int NextModalEvent(ModalEvent* event);
// Milliseconds for the caret's blink. SDL: the system's ticks (while recording: as headless); headless: the
// frames run, at 60 a second.
int ModalClockMs();
// Shows the canvas, the dialog's picture; caretX/caretY (picture pixels, -1: none) place the input method's
// candidate window. Headless: nothing; the canvas is shown at the frame's end.
void PresentModal(int caretX, int caretY);
// The dialog closes. keepPicture: the canvas keeps the dialog's last picture for the frame's flip; else the
// program's picture comes back. Presses made meanwhile are forgotten. Headless: the same on its canvas.
void EndModal(bool keepPicture);

// The script's answer to a dialog about to open, for the headless backend outside `dialogs live` and for
// what `dialogs live` still queues. SDL: none, ever (false / -1).
// A message box: true when it is answered at once.
bool ScriptedMessageBox();
// A question: true and *answer when the script answers it.
bool ScriptedQuestion(QuestionAnswer* answer);
// A line input: -1 none, the input runs; 0 cancelled; 1 confirmed with text (UTF-8, cut to `size` bytes with
// its zero, not yet to the input's limit). A cancel of an input that cannot be cancelled stops the runner.
int ScriptedLineInput(int cancelable, char* text, int size);
// What a dialog ended with. SDL: nothing (a recording keeps the keys typed, not the answer); headless: the
// `messagebox`, `question` and `input` events.
void NoteMessageBox(const char* caption, const char* text, MessageIcon icon);
void NoteQuestion(const char* caption, const char* text, QuestionAnswer answer);
void NoteLineInput(int maxBytes, bool confirmed, const char* text);
