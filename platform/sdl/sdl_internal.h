// What the files of the SDL backend share among themselves: its one state struct and its inner helpers.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>

#include "common/asset_file.h"
#include "platform/dump_writer.h"
#include "platform/platform.h"

namespace sdl_detail {

// ---- Pure helpers (sdl_logic.cpp): no SDL calls, so unit tests run them without a display ----------------

// The platform's key number (PC set-1 scan code; extended keys 0x80 | code) of an SDL scan code; 0: none.
int PlatformKeyOf(int sdlScancode);

// Where the 640 x 480 picture sits in a window of the given size: centred, `scale` times or, when width and
// height are set, at exactly that size (window pixels).
struct View {
  int scale;       // the whole part of the enlargement, at least 1
  int offsetX;
  int offsetY;
  int width = 0;   // 0: kScreenWidth * scale
  int height = 0;  // 0: kScreenHeight * scale
};
int ViewWidth(const View& view);
int ViewHeight(const View& view);
// The largest whole-number scale, centred.
View FitView(int windowWidth, int windowHeight);
// The view a window of this size shows with this scaling: kScalingWhole is FitView; kScalingFit the largest
// 4:3 size that fits (FitView for a window smaller than the picture, or when that size is a whole scale).
View PlaceView(int windowWidth, int windowHeight, int scaling);
// Largest whole-number scale, at most maxScale, at which the picture fits in w x h (at least 1).
int LargestScaleFitting(int w, int h, int maxScale);
// A window position (pixels) back to picture pixels: the picture pixel under the window pixel's centre;
// outside the picture gives values outside 0..639 / 0..479.
void WindowToPicture(const View& view, int wx, int wy, int* px, int* py);
// The first window pixel (from the top left) whose centre lies in this picture pixel.
void PictureToWindow(const View& view, int px, int py, int* wx, int* wy);
// The window rows that show picture rows firstRow..endRow-1 (with the smoothed rows at their edges).
void PictureRowsInWindow(const View& view, int firstRow, int endRow, int* windowTop, int* windowBottom);

// Draws the picture into the window rows windowTop..windowBottom-1 of a 32-bit window buffer (pitch in
// pixels) at the view's size and place, black around it and clipped to the buffer; `alpha` is ORed into
// every pixel. Rows outside the band are left alone. A view between whole scales is drawn as the picture
// enlarged by the whole factor and then to its size: each window pixel is the mean of the picture pixels it
// covers, so only the pixels on an edge between two picture pixels are mixed. Allocates nothing.
// barsDrawn: the black around a view between whole scales is already in the buffer (the window's last whole
// redraw at this view), so only the picture's own pixels are written; the whole scale draws its rows as before.
inline constexpr int kMaxSmoothWidth = 16384;  // wider views are drawn at their whole scale
void ScalePicture(std::uint32_t* dst, int w, int h, int pitch, std::uint32_t alpha, const std::uint32_t* pixels,
                  const View& view, int windowTop, int windowBottom, bool barsDrawn = false);
// Whether ScalePicture may use 32-byte vector instructions where the processor has them (AVX2; allowed at
// start). The tests and nubera-scale-bench turn them off to check and time the 16-byte way; the picture is
// the same either way.
void AllowWideVectors(bool allowed);

// The frame schedule: the deadline of frame n after an anchor, in nanoseconds, exact to the nanosecond.
std::int64_t FrameDeadlineNs(std::int64_t anchorNs, std::int64_t frame);
inline constexpr int kFramesPerSecond = 60;

// The first window's scale: the one asked for, else the remembered one when the window with its frame fits
// the usable desktop, else the largest that fits (at least 1). Frame sizes in pixels; all at most kMaxWindowScale.
struct WindowFrame {
  int top, left, bottom, right;
};
int ChooseWindowScale(int asked, int remembered, int usableW, int usableH, const WindowFrame& frame);
// The first window's size in pixels: a scale asked for or remembered as ChooseWindowScale takes it; else, with
// kScalingFit, the largest 4:3 size (at most kMaxWindowScale times, at least 1x) whose window and frame fit the
// usable desktop, and with kScalingWhole the largest whole scale.
struct WindowSize {
  int w, h;
};
WindowSize ChooseWindowSize(int asked, int remembered, int usableW, int usableH, const WindowFrame& frame,
                            int scaling);

// ---- Backend state -----------------------------------------------------------------------------------------

inline constexpr int kPixelCount = kScreenWidth * kScreenHeight;
inline constexpr int kMaxSounds = 64;
inline constexpr int kMaxMusic = 16;
inline constexpr int kMaxChannelsPerSound = 8;

struct Sound {
  Mix_Chunk* chunk;
  int firstChannel;
  int channels;
  std::uint32_t startedAt[kMaxChannelsPerSound];  // SDL tick of each copy's start, for the oldest-copy restart
};

struct Music {
  Mix_Music* music;
  AssetBytes bytes;  // the asset's bytes, alive as long as the music is
};

// The backend's state, one plain struct for each concern. SdlState holds one of each in the one instance the
// backend's files (and its tests) reach through State(); a procedure of one concern takes just its part.
struct SdlRunState {  // the run: started, closed, the locks
  bool windowed = true;
  bool initialized = false;
  bool closed = false;  // the window was closed: sticky until PlatformEnd or KeepWindowOpen
  int lockFd = -1;
  int folderLockFd = -1;  // the working folder's lock file, held under flock while the program runs
  int folderLockFolderFd = -1;  // the private folder that holds it (removed from there at the end)
  char folderLockName[64] = {};
};

struct SdlWindowState {  // the window and how the picture sits in it
  SDL_Window* window = nullptr;
  SDL_Surface* shownSurface = nullptr;  // wraps `shown`, for the converting blit on unusual window formats
  View view{1, 0, 0};
  bool fullscreen = false;
  bool fullscreenByHand = false;  // full screen made by moving the window (no window manager)
  SDL_Rect windowedRect{0, 0, 0, 0};  // where the window was before that
  bool maximizedBeforeFullscreen = false;  // the window to maximise again when full screen ends
  bool needsPresent = true;  // the window lost its picture (resize, expose) or the view changed
  const std::uint32_t* displayed = nullptr;  // the picture now in the window: `shown`, or a dialog on the canvas
  // The program's icon as SetProgramIcon gave it; kept across PlatformEnd like a resource of the program.
  int programIconSize = 0;
  std::uint32_t programIcon[kMaxProgramIconSize * kMaxProgramIconSize] = {};
};

struct SdlPacingState {  // the frame clock's schedule
  std::int64_t anchorNs = 0;  // frame schedule: frame `framesSinceAnchor` is due at FrameDeadlineNs(anchor, n)
  std::int64_t framesSinceAnchor = 0;
};

struct SdlInputState {  // keyboard and mouse
  // Keyboard by SDL scan code: held now, pressed since the last frame boundary, swallowed by a window shortcut.
  std::uint8_t sdlDown[SDL_NUM_SCANCODES] = {};
  std::uint8_t sdlPressed[SDL_NUM_SCANCODES] = {};
  std::uint8_t sdlSwallowed[SDL_NUM_SCANCODES] = {};
  // A key the last frame saw held that goes down anew (so it went up in between, perhaps in a tap that frame
  // read) before the next boundary: that frame sees it released and the press waits for the frame after, so a
  // second press is not read as the first one held on.
  std::uint8_t sdlHeldLastFrame[SDL_NUM_SCANCODES] = {};
  std::uint8_t sdlPressDeferred[SDL_NUM_SCANCODES] = {};
  int mouseX = 0;  // window pixels
  int mouseY = 0;
  bool mouseDown = false;
  bool mousePressed = false;  // went down since the last frame boundary
  bool rightDown = false;     // the right button, the same way
  bool rightPressed = false;
  bool cursorVisible = true;
};

struct SdlStillState {
  // Standing still: the window away (no keyboard focus, or minimised) or the program holding the clock.
  bool focused = true;
  bool minimized = false;
  bool programHold = false;
  bool timeHeld = false;         // the clock and the sound stand still (programHold or away)
  std::uint32_t heldSince = 0;   // SDL tick at which the clock began to stand still
  std::uint32_t heldTotal = 0;   // milliseconds the clock has stood still before that
  bool flippedAway = false;      // a frame has been shown since the window went away
};

struct SdlSettingsState {
  // The player's settings: the ones in force, those remembered, and where they are kept.
  StartOptions options;
  SettingsStore store{};    // SetSettingsStore
  bool remembered = false;  // the store read them at start: each change the player makes is handed to it
  PlayerSettings stored;    // as read or last handed over
  int volume = kVolumeMax;
  int muted = 0;
  int windowScale = 1;           // the windowed scale now, remembered when the player changes it
  int scaling = kScalingFit;     // how the picture fills the window, from the settings
};

struct SdlPadState {
  // The gamepad in use (the first game controller attached), by platform button number, as the keyboard.
  SDL_GameController* pad = nullptr;
  SDL_JoystickID padId = -1;
  std::uint8_t padDown[PadButton::kCount] = {};
  std::uint8_t padPressed[PadButton::kCount] = {};
  int padLeftX = 0;  // -32768..32767
  int padLeftY = 0;
};

struct SdlSoundState {  // the mixer, the sounds and the music
  bool audioOpen = false;
  bool musicAvailable = false;  // a soundfont was found
  int channelsAllocated = 0;
  int soundCount = 0;
  Sound sounds[kMaxSounds] = {};
  int musicCount = 0;
  Music music[kMaxMusic] = {};
  Mix_Music* fileMusic = nullptr;  // PlayMusicFile's piece, kept until the next one or PlatformEnd
  AssetBytes fileMusicBytes;
  int playingMusic = -1;           // handle of the piece playing through PlayMusic, or -1
  bool musicLooping = false;       // the playing piece starts again when it ends (PlayMusic mode 3)
  Uint32 musicStartedAt = 0;       // SDL tick of its last start
  int quickMusicEnds = 0;          // ends in a row that came right after a start
};

struct SdlRecordingState {
  // A recording (--record): the frame being run (0: start-up), and the input the program reads in it, taken
  // at its start, so what is written and what is read cannot differ.
  RecorderSink recorder{};             // SetRecorder: where a recording is written
  const char* recordProgram = "game";  // the replay runner's name of the program
  DumpWriter recordDump = nullptr;
  bool recording = false;
  int frame = 0;
  RecordedInput frameInput{};
};

struct SdlPictureState {
  // The picture last shown by FlipScreen, and the canvas put aside while a dialog draws on it.
  alignas(64) std::uint32_t shown[kPixelCount] = {};
  alignas(64) std::uint32_t canvasBackup[kPixelCount] = {};
};

struct SdlState {
  SdlRunState run;
  SdlWindowState window;
  SdlPacingState pacing;
  SdlInputState input;
  SdlStillState still;
  SdlSettingsState settings;
  SdlPadState pad;
  SdlSoundState sound;
  SdlRecordingState recording;
  SdlPictureState picture;
};

SdlState& State();

// ---- Inner operations shared by the backend's files ---------------------------------------------------------

// One line on stderr, "nubera platform: what: detail": the only thing the platform ever writes.
void Complain(const char* what, const char* detail);
// Handles SIGTERM, SIGINT and SIGHUP from PlatformInit on: EndSignalled() becomes true and the window counts as
// closed at the next handling of window messages.
void InstallEndSignals();
bool EndSignalled();
// Takes the lock the game and the editor share; false (and one line to stderr) when it is held or unusable.
bool TakeInstanceLock();
void ReleaseInstanceLock();
// Monotonic time in nanoseconds, for the frame schedule.
std::int64_t NowNs();
// Seeds the shared random generator from the time, once per start; returns the seed.
std::uint64_t SeedRandomFromClock();
// Forgets every key and mouse button held or pressed (focus lost, start-up).
void ClearKeyboard();
// Full screen on or off; the window shows its picture again afterwards. Remembered in the settings.
void SetFullscreen(bool on);
// The window's size changed: a new whole-number scale of a plain window is remembered in the settings.
void NoteWindowSize();

// What the program reads at a frame's start, from the window's state now (the input functions of platform.h
// read it so while nothing is recorded).
void ReadLiveInput(RecordedInput& input);
// The input the program reads now: the frame's own while recording, else the window's state now.
const RecordedInput& CurrentInput();
// Called by ProcessMessage at every frame boundary of a recording: the frame's end, then the next one's input.
void RecordFrameBoundary();

// Text the window typed while a recorded dialog runs frame by frame (sdl_dialog.cpp): kept for the frame.
void KeepFramedTyping(const char* text);

// Handles one event for the whole backend (keys, mouse, gamepad, window, close, full-screen shortcut).
void HandleEvent(const SDL_Event& event);
// Handles every pending event; re-presents the window when it lost its picture.
void PumpEvents();
// Waits up to timeoutMs for one event, handles it for the backend and hands it back; false on timeout.
bool WaitEvent(SDL_Event* event, int timeoutMs);
// Shows a picture (kScreenWidth x kScreenHeight XRGB8888) in the window at the current view.
void Present(const std::uint32_t* pixels);
// Shows only the picture rows firstRow..endRow-1 again (the rest of the window already shows `pixels`).
void PresentRows(const std::uint32_t* pixels, int firstRow, int endRow);
// Forgets presses made during a modal wait: afterwards only keys still held read as down.
void ForgetPresses();
// A modal wait's pause between polls, re-presenting the window when needed; false once the window is closed.
bool IdleInWait(int ms);

// The window is away or back, or the program holds the clock: the clock and the sound stand still or go on.
void UpdateStandingStill();
bool WindowAway();
// Called by every wait of the backend: while the window is away, shows the standing-still picture and waits
// for the window to come back; false once the window is closed.
bool WaitWhileAway();
// Called by ProcessMessage: once the program has shown a frame while the window is away, waits for it to
// come back (or be closed).
void WaitAwayAtFrameEnd();
// The mixer's levels from the player's volume and mute.
void ApplyMixLevels();
// Pauses or resumes every sound and the music.
void HoldSound(bool hold);
// Settings: read from the store once by PlatformInit, handed back after every change the player makes.
void ReadRememberedSettings();
void RememberSettings();
// Puts X11's WM_NAME in a form every tool reads (SDL writes raw UTF-8 typed as Latin-1).
void FixWindowName(const char* title);

void InitSound();
void EndSound();
// Called whenever window messages are handled (every frame and inside waits): starts a looped piece again
// once it has ended.
void KeepMusicLooping();

// The gamepad (sdl_pad.cpp): the controller subsystem started (none when it cannot be), the pad in use
// closed, and the controller events (hot-plug, buttons, stick) of the pad in use applied to the state.
void InitPad();
void EndPad();
void HandlePadEvent(const SDL_Event& event);
// The event is this type (SDL_CONTROLLERBUTTONDOWN or UP) for this platform button of the pad in use.
bool IsPadEventOfButton(const SDL_Event& event, Uint32 type, int button);

}  // namespace sdl_detail
