// The one interface through which the game and the editor reach the window, input, sound, clock and dialogs.
//
// Two backends implement it and the executable links exactly one: platform/sdl (a real window) and
// platform/headless (scripted runs for nubera-replay and the tests). No SDL type appears here.
// All texts are UTF-8. Positions are pixels of the 640 x 480 picture, origin top left, y downward.
// Asset paths may use '\' or '/' as separator ("イメージパック\\haikei01.png"); they are read through
// the archive layer (common/asset_file.h).
#pragma once

#include <cstdint>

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
inline constexpr int kF11 = 87, kF12 = 88;
inline constexpr int kRightCtrl = 157;
inline constexpr int kRightAlt = 184;
inline constexpr int kUp = 200, kLeft = 203, kRight = 205, kDown = 208;
}  // namespace Key

enum class MessageIcon { kError, kInformation };

// ---- Start-up and end ------------------------------------------------------------------------------
// Called by both programs' start-up, in the order the programs give.
int ChangeWindowMode(int windowed);   // 1: windowed. Returns 0.
int SetLogOutput(int on);             // 0: no log. The platform never writes a log file. Returns 0.
int PlatformInit();                   // 0, or -1 (no display, no font, another instance running; one line to stderr)
int PlatformEnd();                    // releases everything loaded; returns 0
int SetDrawTarget(int target);        // kDrawTargetBackBuffer -> 0; anything else -> -1
int SetArchiveExtension(const char* extension);  // without the dot; used from the next asset load on
int SetFontThickness(int thickness);  // 9: bold (the game); the default is the editor's normal weight
int SetWindowTitle(const char* title);
int SetWindowIcon(int resourceId);    // 101: the program's own icon, as given to SetProgramIcon
// Called by each program's main before anything else: the program's icon (resource 101), size x size
// ARGB8888 pixels row by row, size 1..kMaxProgramIconSize. The platform keeps a copy. Returns 0, or -1 for
// a null or out-of-range icon. Headless: checks the same and keeps nothing.
inline constexpr int kMaxProgramIconSize = 128;
int SetProgramIcon(const std::uint32_t* argb, int size);
// Ends the program at once with this exit code, without PlatformEnd (the game's failed F3 save).
[[noreturn]] void ExitProgram(int code);

// ---- Frame ----------------------------------------------------------------------------------------
// Called by the frame loop before the first frame and at the end of every frame; non-zero: the program must end
// (window closed). The headless backend counts frames here.
int ProcessMessage();
// Called only by waits that poll inside a frame (the game-over pause): like ProcessMessage, but it does not
// end a frame. The headless clock moves 1 ms per call.
int ProcessMessageInWait();
int ClearScreen();  // black picture; 0, or non-zero on failure
// Shows the picture. SDL: paced to exactly 60 frames a second. Headless: records the picture, clock += 1/60 s.
int FlipScreen();

// ---- Pictures -------------------------------------------------------------------------------------
Color MakeColor(int r, int g, int b);
int LoadImage(const char* path, int flags);  // handle, or kInvalidHandle
// Cuts a picture into cells numbered left to right, then top to bottom; fills handles[0..cells-1].
// Returns 0, or -1 and fills nothing.
int LoadImageSheet(const char* path, int cells, int columns, int rows, int cellWidth, int cellHeight,
                   int* handles, int flags);
// transparent != 0: black pixels and alpha are transparent. An invalid handle draws nothing.
int DrawImage(int x, int y, int handle, int transparent);
// Scales every colour drawn after it (0..255 per channel).
int SetDrawBrightness(int r, int g, int b);

// ---- Text (16-pixel Japanese gothic; glyphs made before the loop, nothing allocated per call) ---------
int DrawText(int x, int y, const char* text, Color color, Color edgeColor);
int DrawTextFormat(int x, int y, Color color, const char* format, ...) __attribute__((format(printf, 4, 5)));

// ---- Sound and music ------------------------------------------------------------------------------
// Play modes of PlaySound, PlayMusic and PlayMusicFile, with the values the event log shows.
inline constexpr int kPlayWait = 0;        // returns when it has ended (window messages still handled)
inline constexpr int kPlayBackground = 1;  // starts it and returns at once; music plays once
inline constexpr int kPlayLoop = 3;        // music only: background, looping from the start
inline constexpr int kPlayFromStart = 1;   // PlaySound's fromStart: a copy still playing starts again

int LoadSound(const char* path, int buffers, int unused);  // handle, or kInvalidHandle
// mode kPlayWait or kPlayBackground. fromStart != 0 restarts a playing copy from its start.
int PlaySound(int handle, int mode, int fromStart);
int StopSound(int handle);
int LoadMusic(const char* path);  // MIDI; handle, or kInvalidHandle
int PlayMusic(int handle, int mode);  // kPlayLoop or kPlayBackground
int StopMusic(int handle);
// Plays a MIDI file from the working folder; kPlayWait waits for its end. -1 at once when there is no such file.
int PlayMusicFile(const char* path, int mode);

// ---- Input ----------------------------------------------------------------------------------------
int ReadKeyboard(std::uint8_t keys[256]);  // 1 for every key down, by scan code
int IsKeyDown(int scanCode);               // 1 or 0
int GetMousePosition(int* x, int* y);      // picture pixels, also when the window is scaled
int GetMouseButtons();                     // bit 0: left button down
int SetMouseCursorVisible(int visible);

// ---- Clock and random -----------------------------------------------------------------------------
int GetTickMs();       // milliseconds; wraps like a 32-bit counter
int GetRandom(int max);  // uniform 0..max inclusive (max >= 0), no modulo bias; seeded once at start

// ---- Dialogs (modal: the frame loop stands still until they close) -----------------------------------
// A line input at (x, y) of at most maxBytes Shift-JIS bytes (a double-byte character counts two).
// Return confirms (also an empty text) and stores the text (UTF-8, zero-terminated) in buffer;
// Escape cancels when cancelable != 0 and leaves buffer unchanged. bufferSize must hold
// kInputTextBufferSize bytes. Returns 1 when confirmed, 0 when cancelled.
inline constexpr int kInputTextBufferSize = 3 * 64 + 1;
int InputText(int x, int y, int maxBytes, char* buffer, int bufferSize, int cancelable);
// A message box with one OK button and no owner window; returns when it is closed.
int ShowMessageBox(const char* caption, const char* text, MessageIcon icon);
