// The SDL backend's window: start-up and end, the single-instance lock, presenting and pacing frames, events,
// keyboard, mouse, clock and random.
#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/asset_file.h"
#include "platform/platform.h"
#include "platform/program_icon.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/shared/shared.h"

namespace sdl_detail {

namespace {

SdlState g_state;

// One line on stderr: the only thing the platform ever writes.
void Complain(const char* what, const char* detail) {
  std::fprintf(stderr, "nubera platform: %s%s%s\n", what, detail[0] != '\0' ? ": " : "", detail);
}

std::int64_t NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

void SleepUntilNs(std::int64_t deadline) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(deadline / 1000000000LL);
  ts.tv_nsec = static_cast<long>(deadline % 1000000000LL);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

// The game and the editor share one lock, so only one of them runs at a time.
bool TakeInstanceLock() {
  char path[512];
  const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
  if (runtimeDir != nullptr && runtimeDir[0] == '/' && access(runtimeDir, W_OK) == 0) {
    std::snprintf(path, sizeof path, "%s/nubera-shooter.lock", runtimeDir);
  } else {
    std::snprintf(path, sizeof path, "/tmp/nubera-shooter-%u.lock", static_cast<unsigned>(getuid()));
  }
  // O_NOFOLLOW: in a shared /tmp another user's symlink must not redirect us.
  const int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    Complain("cannot open the instance lock", path);
    return false;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      Complain("the game or the editor is already running", "");
    } else {
      Complain("cannot take the instance lock", path);
    }
    close(fd);
    return false;
  }
  g_state.lockFd = fd;
  return true;
}

void ReleaseInstanceLock() {
  if (g_state.lockFd >= 0) {
    close(g_state.lockFd);
    g_state.lockFd = -1;
  }
}

void SetFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(g_state.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
    g_state.fullscreen = on;
  }
  g_state.needsPresent = true;
}

void ClearKeyboard() {
  std::memset(g_state.sdlDown, 0, sizeof g_state.sdlDown);
  std::memset(g_state.sdlPressed, 0, sizeof g_state.sdlPressed);
  std::memset(g_state.sdlSwallowed, 0, sizeof g_state.sdlSwallowed);
  g_state.mouseDown = false;
  g_state.mousePressed = false;
}

}  // namespace

SdlState& State() { return g_state; }

void Present(const std::uint32_t* pixels) {
  SdlState& s = g_state;
  if (s.window == nullptr) return;
  SDL_Surface* surface = SDL_GetWindowSurface(s.window);
  if (surface == nullptr) return;
  s.view = FitView(surface->w, surface->h);
  s.displayed = pixels;
  const std::uint32_t format = surface->format->format;
  if ((format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) && !SDL_MUSTLOCK(surface)) {
    const std::uint32_t alpha = format == SDL_PIXELFORMAT_ARGB8888 ? 0xFF000000u : 0u;
    ScalePicture(static_cast<std::uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch / 4, alpha,
                 pixels, s.view, 0, surface->h);
  } else if (s.shownSurface != nullptr) {
    // Unusual window formats (16-bit desktops): let SDL convert.
    if (pixels != s.shown) std::memcpy(s.shown, pixels, sizeof s.shown);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_Rect dst{s.view.offsetX, s.view.offsetY, kScreenWidth * s.view.scale, kScreenHeight * s.view.scale};
    SDL_BlitScaled(s.shownSurface, nullptr, surface, &dst);
  }
  SDL_UpdateWindowSurface(s.window);
  s.needsPresent = false;
}

void PresentRows(const std::uint32_t* pixels, int firstRow, int endRow) {
  SdlState& s = g_state;
  if (s.window == nullptr) return;
  SDL_Surface* surface = SDL_GetWindowSurface(s.window);
  if (surface == nullptr) return;
  const View v = FitView(surface->w, surface->h);
  const std::uint32_t format = surface->format->format;
  const bool direct = (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) && !SDL_MUSTLOCK(surface);
  if (!direct || s.displayed != pixels || v.scale != s.view.scale || v.offsetX != s.view.offsetX ||
      v.offsetY != s.view.offsetY) {
    Present(pixels);
    return;
  }
  int top = v.offsetY + firstRow * v.scale;
  int bottom = v.offsetY + endRow * v.scale;
  if (top < 0) top = 0;
  if (bottom > surface->h) bottom = surface->h;
  if (top >= bottom) return;
  const std::uint32_t alpha = format == SDL_PIXELFORMAT_ARGB8888 ? 0xFF000000u : 0u;
  ScalePicture(static_cast<std::uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch / 4, alpha,
               pixels, v, top, bottom);
  const SDL_Rect band{0, top, surface->w, bottom - top};
  SDL_UpdateWindowSurfaceRects(s.window, &band, 1);
}

void HandleEvent(const SDL_Event& e) {
  SdlState& s = g_state;
  switch (e.type) {
    case SDL_QUIT:
      s.closed = true;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          s.closed = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          s.needsPresent = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Key releases made elsewhere never reach us: nothing may stay held.
          ClearKeyboard();
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN: {
      const int sc = e.key.keysym.scancode;
      if (sc < 0 || sc >= SDL_NUM_SCANCODES) break;
      if (e.key.repeat != 0) break;
      const bool altReturn = (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) &&
                             (e.key.keysym.mod & KMOD_ALT) != 0;
      if (sc == SDL_SCANCODE_F11 || altReturn) {
        // The full-screen shortcut is the window's own: the programs never see it pressed.
        s.sdlSwallowed[sc] = 1;
        SetFullscreen(!s.fullscreen);
        break;
      }
      s.sdlDown[sc] = 1;
      s.sdlPressed[sc] = 1;
      break;
    }
    case SDL_KEYUP: {
      const int sc = e.key.keysym.scancode;
      if (sc < 0 || sc >= SDL_NUM_SCANCODES) break;
      s.sdlDown[sc] = 0;
      s.sdlSwallowed[sc] = 0;
      break;
    }
    case SDL_MOUSEMOTION:
      s.mouseX = e.motion.x;
      s.mouseY = e.motion.y;
      break;
    case SDL_MOUSEBUTTONDOWN:
      s.mouseX = e.button.x;
      s.mouseY = e.button.y;
      if (e.button.button == SDL_BUTTON_LEFT) {
        s.mouseDown = true;
        s.mousePressed = true;
      }
      break;
    case SDL_MOUSEBUTTONUP:
      s.mouseX = e.button.x;
      s.mouseY = e.button.y;
      if (e.button.button == SDL_BUTTON_LEFT) s.mouseDown = false;
      break;
    default:
      break;
  }
}

void PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
    HandleEvent(e);
    // A late composition from a closed line input: its text is ours to free.
    if (e.type == SDL_TEXTEDITING_EXT) SDL_free(e.editExt.text);
  }
  if (g_state.needsPresent && g_state.displayed != nullptr) Present(g_state.displayed);
}

bool WaitEvent(SDL_Event* event, int timeoutMs) {
  if (SDL_WaitEventTimeout(event, timeoutMs) == 0) return false;
  HandleEvent(*event);
  return true;
}

void ForgetPresses() {
  std::memset(g_state.sdlPressed, 0, sizeof g_state.sdlPressed);
  g_state.mousePressed = false;
}

bool IdleInWait(int ms) {
  PumpEvents();
  if (g_state.closed) return false;
  SDL_Delay(static_cast<Uint32>(ms));
  return !g_state.closed;
}

}  // namespace sdl_detail

using sdl_detail::g_state;

int ChangeWindowMode(int windowed) {
  g_state.windowed = windowed != 0;
  return 0;
}

int SetLogOutput(int /*on*/) { return 0; }

int PlatformInit() {
  using namespace sdl_detail;
  SdlState& s = g_state;
  if (s.initialized) return 0;
  if (!TakeInstanceLock()) return -1;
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
  int scale = 1;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) scale = LargestScaleFitting(usable.w, usable.h, 2);
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (!s.windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  s.window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * scale,
                              kScreenHeight * scale, flags);
  if (s.window == nullptr) {
    Complain("no display", SDL_GetError());
    SharedEnd();
    SDL_Quit();
    ReleaseInstanceLock();
    return -1;
  }
  s.fullscreen = !s.windowed;
  SDL_SetWindowMinimumSize(s.window, kScreenWidth, kScreenHeight);
  s.shownSurface = SDL_CreateRGBSurfaceWithFormatFrom(s.shown, kScreenWidth, kScreenHeight, 32, kScreenWidth * 4,
                                                      SDL_PIXELFORMAT_RGB888);
  // SDL starts with text input on; the programs' keys must never reach an input method.
  SDL_StopTextInput();
  std::memset(s.shown, 0, sizeof s.shown);
  s.closed = false;
  ClearKeyboard();
  s.cursorVisible = true;
  SeedRandom(static_cast<std::uint64_t>(time(nullptr)) ^ (static_cast<std::uint64_t>(NowNs()) << 20));
  InitSound();
  s.initialized = true;
  Present(s.shown);
  s.anchorNs = NowNs();
  s.framesSinceAnchor = 0;
  return 0;
}

int PlatformEnd() {
  using namespace sdl_detail;
  SdlState& s = g_state;
  if (!s.initialized) return 0;
  EndSound();
  SharedEnd();
  CloseAllAssetArchives();
  if (s.shownSurface != nullptr) SDL_FreeSurface(s.shownSurface);
  s.shownSurface = nullptr;
  if (s.window != nullptr) SDL_DestroyWindow(s.window);
  s.window = nullptr;
  s.displayed = nullptr;
  SDL_Quit();
  ReleaseInstanceLock();
  s.initialized = false;
  return 0;
}

int SetDrawTarget(int target) { return target == kDrawTargetBackBuffer ? 0 : -1; }

int SetArchiveExtension(const char* extension) {
  SetAssetArchiveExtension(extension != nullptr ? extension : "");
  return 0;
}

int SetWindowTitle(const char* title) {
  if (g_state.window == nullptr || title == nullptr) return -1;
  SDL_SetWindowTitle(g_state.window, title);
  return 0;
}

int SetWindowIcon(int resourceId) {
  constexpr int kIconSize = 64;
  if (g_state.window == nullptr || resourceId != 101) return -1;
  static std::uint32_t argb[kIconSize * kIconSize];
  DrawProgramIcon(argb, kIconSize);
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(argb, kIconSize, kIconSize, 32, kIconSize * 4,
                                                         SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return -1;
  SDL_SetWindowIcon(g_state.window, icon);
  SDL_FreeSurface(icon);
  return 0;
}

void ExitProgram(int code) {
  // The audio thread is stopped first so nothing plays from memory the exit releases; std::exit still
  // flushes the program's open files.
  if (g_state.audioOpen) {
    Mix_HaltMusic();
    Mix_CloseAudio();
  }
  std::exit(code);
}

int ProcessMessage() {
  using namespace sdl_detail;
  if (!g_state.initialized) return -1;
  PrepareTextForLoop();
  // A frame boundary: presses seen by the frame that ended are no longer news.
  ForgetPresses();
  PumpEvents();
  return g_state.closed ? -1 : 0;
}

int ProcessMessageInWait() {
  using namespace sdl_detail;
  if (!g_state.initialized) return -1;
  PumpEvents();
  // Waits poll this in a loop: a short sleep keeps them from spinning a core.
  if (!g_state.closed) SDL_Delay(1);
  return g_state.closed ? -1 : 0;
}

int FlipScreen() {
  using namespace sdl_detail;
  SdlState& s = g_state;
  if (!s.initialized) return -1;
  const std::int64_t now = NowNs();
  std::int64_t frame = s.framesSinceAnchor + 1;
  std::int64_t due = FrameDeadlineNs(s.anchorNs, frame);
  constexpr std::int64_t kLateToleranceNs = 2000000;  // timer wake-up jitter, not a missed frame
  if (now - due > 1000000000LL) {
    // After a modal wait: a new schedule from now.
    s.anchorNs = now;
    frame = 0;
    due = now;
  } else if (now - due > kLateToleranceNs) {
    // A frame that missed its slot waits for the next one, as on a display's vertical blank: never a burst
    // of frames to catch up.
    while (due < now) due = FrameDeadlineNs(s.anchorNs, ++frame);
  }
  if (due > now) SleepUntilNs(due);
  s.framesSinceAnchor = frame;
  if (s.framesSinceAnchor >= kFramesPerSecond * 3600) {
    s.anchorNs = FrameDeadlineNs(s.anchorNs, s.framesSinceAnchor);
    s.framesSinceAnchor = 0;
  }
  const std::uint32_t* canvas = CanvasPixels();
  if (s.needsPresent || s.displayed != s.shown) {
    std::memcpy(s.shown, canvas, sizeof s.shown);
    Present(s.shown);
    return 0;
  }
  // Only the band of rows that changed is scaled and sent; the window keeps showing the rest.
  int first = -1;
  int last = -1;
  constexpr std::size_t kRowBytes = sizeof(std::uint32_t) * kScreenWidth;
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint32_t* from = canvas + static_cast<std::ptrdiff_t>(y) * kScreenWidth;
    std::uint32_t* to = s.shown + static_cast<std::ptrdiff_t>(y) * kScreenWidth;
    if (std::memcmp(from, to, kRowBytes) != 0) {
      std::memcpy(to, from, kRowBytes);
      if (first < 0) first = y;
      last = y;
    }
  }
  if (first >= 0) PresentRows(s.shown, first, last + 1);
  return 0;
}

int ReadKeyboard(std::uint8_t keys[256]) {
  using namespace sdl_detail;
  std::memset(keys, 0, 256);
  const SdlState& s = g_state;
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    if ((s.sdlDown[sc] | s.sdlPressed[sc]) == 0 || s.sdlSwallowed[sc] != 0) continue;
    const int key = PlatformKeyOf(sc);
    if (key != 0) keys[key] = 1;
  }
  return 0;
}

int IsKeyDown(int scanCode) {
  using namespace sdl_detail;
  if (scanCode <= 0 || scanCode > 255) return 0;
  const SdlState& s = g_state;
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    if ((s.sdlDown[sc] | s.sdlPressed[sc]) != 0 && s.sdlSwallowed[sc] == 0 && PlatformKeyOf(sc) == scanCode) {
      return 1;
    }
  }
  return 0;
}

int GetMousePosition(int* x, int* y) {
  int px = 0;
  int py = 0;
  sdl_detail::WindowToPicture(g_state.view, g_state.mouseX, g_state.mouseY, &px, &py);
  if (x != nullptr) *x = px;
  if (y != nullptr) *y = py;
  return 0;
}

int GetMouseButtons() { return (g_state.mouseDown || g_state.mousePressed) ? 1 : 0; }

int SetMouseCursorVisible(int visible) {
  const bool want = visible != 0;
  // The game asks every frame; only a change goes to the window system.
  if (g_state.initialized && want != g_state.cursorVisible) {
    SDL_ShowCursor(want ? SDL_ENABLE : SDL_DISABLE);
    g_state.cursorVisible = want;
  }
  return 0;
}

int GetTickMs() {
  // Wraps like a 32-bit counter, through unsigned arithmetic so no signed overflow happens.
  return static_cast<int>(static_cast<std::uint32_t>(SDL_GetTicks()));
}

int GetRandom(int max) { return NextRandom(max < 0 ? 0 : max); }
