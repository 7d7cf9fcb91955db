// The SDL backend's window: start-up and end, title and icon, full screen, and showing a picture in it at
// the current view.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/asset_file.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/shared/shared.h"

namespace sdl_detail {

namespace {

SdlState g_state;

SDL_Surface* WindowSurface() {
  SDL_Window* window = g_state.window.window;
  return window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
}

// The picture is scaled straight into the window's pixels, unless the window's format needs SDL to convert.
bool ScalesDirectly(const SDL_Surface* surface) {
  const std::uint32_t format = surface->format->format;
  return (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) && !SDL_MUSTLOCK(surface);
}

// Scales the picture rows that land in window rows top..bottom-1 into a window that ScalesDirectly.
void ScaleIntoWindow(SDL_Surface* surface, const std::uint32_t* pixels, const View& view, int top, int bottom,
                     bool barsDrawn) {
  const std::uint32_t alpha = surface->format->format == SDL_PIXELFORMAT_ARGB8888 ? 0xFF000000u : 0u;
  ScalePicture(static_cast<std::uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch / 4, alpha,
               pixels, view, top, bottom, barsDrawn);
}

// The window surface, and its size, that the last whole redraw scaled into, bars and all (nullptr: none).
// Any change of size redraws the whole window first.
struct BarsDrawn {
  const SDL_Surface* surface = nullptr;
  int w = 0;
  int h = 0;
};
BarsDrawn g_bars;

}  // namespace

SdlState& State() { return g_state; }

void Complain(const char* what, const char* detail) {
  std::fprintf(stderr, "nubera platform: %s%s%s\n", what, detail[0] != '\0' ? ": " : "", detail);
}

namespace {

// Whether a window manager runs on the window's X display (it names its check window on the root window).
// Without one nobody acts on a request for full screen, yet SDL would take the display's size for the
// window's and draw the picture for a window that does not exist. Other window systems: assumed.
bool HasWindowManager(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                        &format, &count, &after, &data) == Success &&
                     type == XA_WINDOW && count == 1 && data != nullptr;
  if (data != nullptr) XFree(data);
  return found;
}

// Full screen done by the program itself: the window, without its minimum size, moved and sized to cover
// its display, and back to where it was. Only without a window manager, where the X server obeys at once.
void SetFullscreenByHand(bool on) {
  SdlWindowState& win = g_state.window;
  if (on) {
    SDL_Rect bounds{};
    const int display = SDL_GetWindowDisplayIndex(win.window);
    if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0) return;
    SDL_GetWindowPosition(win.window, &win.windowedRect.x, &win.windowedRect.y);
    SDL_GetWindowSize(win.window, &win.windowedRect.w, &win.windowedRect.h);
    SDL_SetWindowMinimumSize(win.window, 1, 1);
    SDL_SetWindowBordered(win.window, SDL_FALSE);
    SDL_SetWindowPosition(win.window, bounds.x, bounds.y);
    SDL_SetWindowSize(win.window, bounds.w, bounds.h);
  } else {
    SDL_SetWindowSize(win.window, win.windowedRect.w, win.windowedRect.h);
    SDL_SetWindowPosition(win.window, win.windowedRect.x, win.windowedRect.y);
    SDL_SetWindowBordered(win.window, SDL_TRUE);
    SDL_SetWindowMinimumSize(win.window, kScreenWidth, kScreenHeight);
  }
  win.fullscreen = on;
  win.fullscreenByHand = on;
}

// Full screen on or off, the window manager's way or, without one, by hand.
void ApplyFullscreen(bool on) {
  SdlWindowState& win = g_state.window;
  if (win.fullscreenByHand || (on && !HasWindowManager(win.window))) {
    SetFullscreenByHand(on);
  } else {
    // A window manager may drop the maximised state for full screen, and SDL then leaves it unmaximised:
    // the window comes back as the player had it.
    if (on && !win.fullscreen) {
      win.maximizedBeforeFullscreen = (SDL_GetWindowFlags(win.window) & SDL_WINDOW_MAXIMIZED) != 0;
    }
    if (SDL_SetWindowFullscreen(win.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
      win.fullscreen = on;
      if (!on && win.maximizedBeforeFullscreen) SDL_MaximizeWindow(win.window);
    }
  }
  // The whole picture again, at the size the window has now.
  win.needsPresent = true;
}

}  // namespace

void SetFullscreen(bool on) {
  SdlState& s = g_state;
  ApplyFullscreen(on);
  if (s.settings.stored.fullscreen != (s.window.fullscreen ? 1 : 0)) {
    s.settings.stored.fullscreen = s.window.fullscreen ? 1 : 0;
    RememberSettings();
  }
}

void NoteWindowSize() {
  SdlState& s = g_state;
  if (s.window.window == nullptr || !s.run.initialized) return;
  const Uint32 flags = SDL_GetWindowFlags(s.window.window);
  if ((flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) != 0) return;
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(s.window.window, &w, &h);
  const int scale = FitView(w, h).scale;
  // Where the picture fills any size, only a window the player made exactly a whole scale names one.
  if (s.settings.scaling == kScalingFit && (w != kScreenWidth * scale || h != kScreenHeight * scale)) return;
  if (scale == s.settings.windowScale || scale > kMaxWindowScale) return;
  s.settings.windowScale = scale;
  if (s.settings.stored.scale != scale) {
    s.settings.stored.scale = scale;
    RememberSettings();
  }
}

void FixWindowName(const char* title) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (g_state.window.window == nullptr || SDL_GetWindowWMInfo(g_state.window.window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11) {
    return;
  }
  // Compound text, the form the X conventions give WM_NAME for text beyond Latin-1; it needs no locale.
  XTextProperty name{};
  char* list[] = {const_cast<char*>(title)};
  if (Xutf8TextListToTextProperty(info.info.x11.display, list, 1, XStdICCTextStyle, &name) != Success) return;
  XSetWMName(info.info.x11.display, info.info.x11.window, &name);
  XSetWMIconName(info.info.x11.display, info.info.x11.window, &name);
  XFree(name.value);
  XFlush(info.info.x11.display);
#else
  (void)title;
#endif
}

// The frame the window manager drew around the window; it tells its size a moment after the window shows.
WindowFrame ReadWindowFrame() {
  constexpr int kFrameWaitMs = 500;
  constexpr int kFramePollMs = 10;
  WindowFrame frame{0, 0, 0, 0};
  if (!HasWindowManager(g_state.window.window)) return frame;
  for (int waited = 0; waited <= kFrameWaitMs; waited += kFramePollMs) {
    SDL_PumpEvents();
    // Window systems that never tell the frame answer at once with an error.
    SDL_Window* window = g_state.window.window;
    if (SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0) break;
    if ((frame.top | frame.left | frame.bottom | frame.right) != 0) return frame;
    SDL_Delay(kFramePollMs);
  }
  return WindowFrame{0, 0, 0, 0};
}

// Places the window of this size so that it and its frame lie inside the usable desktop, centred.
void PlaceWindow(const WindowSize& size, const SDL_Rect& usable, const WindowFrame& frame) {
  SdlState& s = g_state;
  const int outerW = size.w + frame.left + frame.right;
  const int outerH = size.h + frame.top + frame.bottom;
  const int x = usable.x + frame.left + (outerW < usable.w ? (usable.w - outerW) / 2 : 0);
  const int y = usable.y + frame.top + (outerH < usable.h ? (usable.h - outerH) / 2 : 0);
  SDL_SetWindowSize(s.window.window, size.w, size.h);
  SDL_SetWindowPosition(s.window.window, x, y);
  const int scale = FitView(size.w, size.h).scale;
  // A size between whole scales is no scale the player chose.
  s.settings.windowScale = size.w == kScreenWidth * scale && size.h == kScreenHeight * scale ? scale : 0;
}

void Present(const std::uint32_t* pixels) {
  SdlState& s = g_state;
  SDL_Surface* surface = WindowSurface();
  if (surface == nullptr) return;
  s.window.view = PlaceView(surface->w, surface->h, s.settings.scaling);
  s.window.displayed = pixels;
  g_bars = BarsDrawn{};
  if (ScalesDirectly(surface)) {
    ScaleIntoWindow(surface, pixels, s.window.view, 0, surface->h, false);
    g_bars = BarsDrawn{surface, surface->w, surface->h};
  } else if (s.window.shownSurface != nullptr) {
    // Unusual window formats (16-bit desktops): let SDL convert.
    if (pixels != s.picture.shown) std::memcpy(s.picture.shown, pixels, sizeof s.picture.shown);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_Rect dst{s.window.view.offsetX, s.window.view.offsetY, ViewWidth(s.window.view), ViewHeight(s.window.view)};
    SDL_BlitScaled(s.window.shownSurface, nullptr, surface, &dst);
  }
  SDL_UpdateWindowSurface(s.window.window);
  s.window.needsPresent = false;
}

void PresentRows(const std::uint32_t* pixels, int firstRow, int endRow) {
  const SdlWindowState& win = g_state.window;
  SDL_Surface* surface = WindowSurface();
  if (surface == nullptr) return;
  const View v = PlaceView(surface->w, surface->h, g_state.settings.scaling);
  if (!ScalesDirectly(surface) || win.displayed != pixels || v.scale != win.view.scale || v.offsetX != win.view.offsetX ||
      v.offsetY != win.view.offsetY || v.width != win.view.width || v.height != win.view.height) {
    Present(pixels);
    return;
  }
  int top = 0;
  int bottom = 0;
  PictureRowsInWindow(v, firstRow, endRow, &top, &bottom);
  if (top < 0) top = 0;
  if (bottom > surface->h) bottom = surface->h;
  if (top >= bottom) return;
  const bool barsDrawn = g_bars.surface == surface && g_bars.w == surface->w && g_bars.h == surface->h;
  ScaleIntoWindow(surface, pixels, v, top, bottom, barsDrawn);
  // Between whole scales the bars stay as they are: only the picture's columns are sent.
  SDL_Rect band{0, top, surface->w, bottom - top};
  if (barsDrawn && v.width > 0) {
    band.x = v.offsetX;
    band.w = v.width;
  }
  SDL_UpdateWindowSurfaceRects(win.window, &band, 1);
}

}  // namespace sdl_detail

using sdl_detail::g_state;

int ChangeWindowMode(int windowed) {
  g_state.run.windowed = windowed != 0;
  return 0;
}

int SetLogOutput(int /*on*/) { return 0; }

int PlatformInit() {
  using namespace sdl_detail;
  SdlState& s = g_state;
  if (s.run.initialized) return 0;
  if (!TakeInstanceLock()) return -1;
  // Our own handlers (sdl_signals.cpp) stand in for SDL's, which know neither SIGHUP nor modal waits.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  InstallEndSignals();
  ResetAssetFailures();
  // The input method draws its own candidate window at the rectangle the line input gives it.
  SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
  // Long compositions arrive whole instead of cut at 32 bytes.
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Complain("no display", SDL_GetError());
    ReleaseInstanceLock();
    return -1;
  }
  // Without a display SDL falls back to drawing off screen; nobody would see the game. Only an explicit
  // choice of driver is taken as wanted.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if ((chosen == nullptr || chosen[0] == '\0') && driver != nullptr &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "evdev") == 0)) {
    Complain("no display", "no window system to open the window on (DISPLAY / WAYLAND_DISPLAY unset or unreachable)");
    SDL_Quit();
    ReleaseInstanceLock();
    return -1;
  }
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) {
    // On X the window surface is then the plain shared-memory image: SDL would otherwise draw it through
    // OpenGL, which without a graphics card means a software rasteriser costing more than the whole game.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  char error[256] = {};
  if (!SharedInit(error, sizeof error)) {
    Complain("no font", error);
    SDL_Quit();
    ReleaseInstanceLock();
    return -1;
  }
  ReadRememberedSettings();
  // The run's language: --lang, else the player's, else the program's default, else Japanese (also for a
  // language without a table).
  const SdlSettingsState& prefs = s.settings;
  const char* language = prefs.options.language != nullptr ? prefs.options.language
                         : prefs.stored.language[0] != '\0' ? prefs.stored.language
                                                             : prefs.options.defaultLanguage;
  if (!UseLanguage(language)) UseLanguage("ja");
  s.settings.scaling = s.settings.stored.scaling;
  s.settings.volume = s.settings.stored.volume;
  s.settings.muted = s.settings.options.muted >= 0 ? s.settings.options.muted : s.settings.stored.muted;
  if (s.settings.options.recordPath != nullptr) {
    // A replay starts from the default sound level: so does a recorded session.
    s.settings.volume = kVolumeMax;
    s.settings.muted = 0;
  }
  bool fullscreen = !s.run.windowed;
  if (s.settings.remembered) fullscreen = s.settings.stored.fullscreen != 0;
  if (s.settings.options.fullscreen >= 0) fullscreen = s.settings.options.fullscreen != 0;
  // The window opens at scale 1, where it surely fits; its frame is known once it is shown, and only then
  // can the largest size whose window and frame fit the desktop be chosen. Full screen comes after, so the
  // window has that size when the player leaves full screen.
  // The window takes files from the file manager only when it says so as it is made.
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  s.window.window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth, kScreenHeight,
                              SDL_WINDOW_RESIZABLE);
  if (s.window.window == nullptr) {
    Complain("no display", SDL_GetError());
    SharedEnd();
    SDL_Quit();
    ReleaseInstanceLock();
    return -1;
  }
  s.window.fullscreen = false;
  s.window.fullscreenByHand = false;
  s.settings.windowScale = 1;
  SDL_SetWindowMinimumSize(s.window.window, kScreenWidth, kScreenHeight);
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    const WindowFrame frame = ReadWindowFrame();
    PlaceWindow(ChooseWindowSize(prefs.options.scale, prefs.stored.scale, usable.w, usable.h, frame, prefs.scaling),
                usable, frame);
  }
  // Full screen from the start goes the same way as the shortcut, window manager or not.
  if (fullscreen) ApplyFullscreen(true);
  s.window.shownSurface = SDL_CreateRGBSurfaceWithFormatFrom(s.picture.shown, kScreenWidth, kScreenHeight, 32,
                                                             kScreenWidth * 4, SDL_PIXELFORMAT_RGB888);
  // SDL starts with text input on; the programs' keys must never reach an input method.
  SDL_StopTextInput();
  std::memset(s.picture.shown, 0, sizeof s.picture.shown);
  s.run.closed = false;
  s.still.focused = true;
  s.still.minimized = false;
  s.still.programHold = false;
  s.still.timeHeld = false;
  s.still.heldTotal = 0;
  s.still.flippedAway = false;
  ClearKeyboard();
  s.input.cursorVisible = true;
  const std::uint64_t seed = SeedRandomFromClock();
  InitSound();
  InitPad();
  s.run.initialized = true;
  s.recording.frame = 0;
  s.recording.recording = false;
  SdlRecordingState& rec = s.recording;
  if (prefs.options.recordPath != nullptr && rec.recordDump != nullptr && rec.recorder.start != nullptr) {
    rec.frameInput = RecordedInput{};  // nothing held, pointer at (0, 0), window active, no pad: a replay's start
    rec.frameInput.active = 1;
    rec.recording = rec.recorder.start(prefs.options.recordPath, rec.recordProgram, seed, GetTickMs(), rec.recordDump,
                                       LanguageInUse());
  }
  Present(s.picture.shown);
  s.pacing.anchorNs = NowNs();
  s.pacing.framesSinceAnchor = 0;
  return 0;
}

int PlatformEnd() {
  using namespace sdl_detail;
  SdlState& s = g_state;
  if (!s.run.initialized) return 0;
  if (s.recording.recording) s.recording.recorder.finish();
  s.recording.recording = false;
  EndSound();
  EndPad();
  SharedEnd();
  CloseAllAssetArchives();
  if (s.window.shownSurface != nullptr) SDL_FreeSurface(s.window.shownSurface);
  s.window.shownSurface = nullptr;
  if (s.window.window != nullptr) SDL_DestroyWindow(s.window.window);
  s.window.window = nullptr;
  s.window.displayed = nullptr;
  g_bars = BarsDrawn{};
  SDL_Quit();
  ReleaseInstanceLock();
  s.run.initialized = false;
  return 0;
}

int SetDrawTarget(int target) { return target == kDrawTargetBackBuffer ? 0 : -1; }

int SetArchiveExtension(const char* extension) {
  SetAssetArchiveExtension(extension != nullptr ? extension : "");
  return 0;
}

int SetWindowTitle(const char* title) {
  if (g_state.window.window == nullptr || title == nullptr) return -1;
  SDL_SetWindowTitle(g_state.window.window, title);
  sdl_detail::FixWindowName(title);
  return 0;
}

int SetProgramIcon(const std::uint32_t* argb, int size) {
  if (argb == nullptr || size < 1 || size > kMaxProgramIconSize) return -1;
  std::memcpy(g_state.window.programIcon, argb, sizeof(std::uint32_t) * static_cast<std::size_t>(size) * size);
  g_state.window.programIconSize = size;
  return 0;
}

int SetWindowIcon(int resourceId) {
  const int size = g_state.window.programIconSize;
  if (g_state.window.window == nullptr || resourceId != 101 || size == 0) return -1;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(g_state.window.programIcon, size, size, 32, size * 4,
                                                         SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return -1;
  SDL_SetWindowIcon(g_state.window.window, icon);
  SDL_FreeSurface(icon);
  return 0;
}

void ExitProgram(int code) {
  if (g_state.recording.recording) g_state.recording.recorder.finish();
  // The audio thread is stopped first so nothing plays from memory the exit releases; std::exit still
  // flushes the program's open files.
  if (g_state.sound.audioOpen) {
    Mix_HaltMusic();
    Mix_CloseAudio();
  }
  std::exit(code);
}

void SetRecorder(RecorderSink sink) { sdl_detail::State().recording.recorder = sink; }

void SetRecordedProgram(const char* replayName, DumpWriter dump) {
  sdl_detail::SdlRecordingState& rec = sdl_detail::State().recording;
  rec.recordProgram = replayName != nullptr ? replayName : "game";
  rec.recordDump = dump;
}
