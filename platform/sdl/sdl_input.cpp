// The SDL backend's input: window messages, keyboard and mouse as the programs read them (the gamepad: sdl_pad.cpp).
#include <cstring>

#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/shared/shared.h"

namespace sdl_detail {

void ClearKeyboard() {
  SdlState& s = State();
  std::memset(s.sdlDown, 0, sizeof s.sdlDown);
  std::memset(s.sdlPressed, 0, sizeof s.sdlPressed);
  std::memset(s.sdlSwallowed, 0, sizeof s.sdlSwallowed);
  std::memset(s.sdlHeldLastFrame, 0, sizeof s.sdlHeldLastFrame);
  std::memset(s.sdlPressDeferred, 0, sizeof s.sdlPressDeferred);
  s.mouseDown = false;
  s.mousePressed = false;
  s.rightDown = false;
  s.rightPressed = false;
}

void HandleEvent(const SDL_Event& e) {
  SdlState& s = State();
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
          s.needsPresent = true;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          s.needsPresent = true;
          NoteWindowSize();
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
          s.needsPresent = true;
          s.minimized = false;
          UpdateStandingStill();
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          s.minimized = true;
          UpdateStandingStill();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          s.focused = true;
          UpdateStandingStill();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Key releases made elsewhere never reach us: nothing may stay held.
          ClearKeyboard();
          s.focused = false;
          UpdateStandingStill();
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
      if (s.sdlHeldLastFrame[sc] != 0) s.sdlPressDeferred[sc] = 1;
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
    case SDL_TEXTINPUT:
      KeepFramedTyping(e.text.text);
      break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
      HandlePadEvent(e);
      break;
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
      } else if (e.button.button == SDL_BUTTON_RIGHT) {
        s.rightDown = true;
        s.rightPressed = true;
      }
      break;
    case SDL_MOUSEBUTTONUP:
      s.mouseX = e.button.x;
      s.mouseY = e.button.y;
      if (e.button.button == SDL_BUTTON_LEFT) s.mouseDown = false;
      if (e.button.button == SDL_BUTTON_RIGHT) s.rightDown = false;
      break;
    default:
      break;
  }
}

// A signal to end counts as the window closed.
bool TakeEndSignal(SDL_Event* event) {
  if (!EndSignalled() || State().closed) return false;
  *event = SDL_Event{};
  event->type = SDL_QUIT;
  HandleEvent(*event);
  return true;
}

void PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
    HandleEvent(e);
    // A late composition from a closed line input: its text is ours to free.
    if (e.type == SDL_TEXTEDITING_EXT) SDL_free(e.editExt.text);
  }
  TakeEndSignal(&e);
  KeepMusicLooping();
  const SdlState& s = State();
  if (s.needsPresent && s.displayed != nullptr) Present(s.displayed);
}

bool WaitEvent(SDL_Event* event, int timeoutMs) {
  if (TakeEndSignal(event)) return true;
  if (SDL_WaitEventTimeout(event, timeoutMs) == 0) return TakeEndSignal(event);
  HandleEvent(*event);
  KeepMusicLooping();
  return true;
}

void ForgetPresses() {
  SdlState& s = State();
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    s.sdlHeldLastFrame[sc] = (s.sdlDown[sc] | s.sdlPressed[sc]) != 0 && s.sdlPressDeferred[sc] == 0;
    // A deferred press is the news of the frame that starts now.
    s.sdlPressed[sc] = s.sdlPressDeferred[sc];
  }
  std::memset(s.sdlPressDeferred, 0, sizeof s.sdlPressDeferred);
  std::memset(s.padPressed, 0, sizeof s.padPressed);
  s.mousePressed = false;
  s.rightPressed = false;
}

bool IdleInWait(int ms) {
  PumpEvents();
  const SdlState& s = State();
  if (!WaitWhileAway()) return false;
  SDL_Delay(static_cast<Uint32>(ms));
  return !s.closed;
}

void ReadLiveInput(recording::InputState& in) {
  const SdlState& s = State();
  std::memset(in.keys, 0, sizeof in.keys);
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    if ((s.sdlDown[sc] | s.sdlPressed[sc]) == 0 || s.sdlSwallowed[sc] != 0 || s.sdlPressDeferred[sc] != 0) continue;
    const int key = PlatformKeyOf(sc);
    if (key != 0) in.keys[key] = 1;
  }
  WindowToPicture(s.view, s.mouseX, s.mouseY, &in.mouseX, &in.mouseY);
  in.buttons = ((s.mouseDown || s.mousePressed) ? 1 : 0) | ((s.rightDown || s.rightPressed) ? 2 : 0);
  in.active = WindowAway() ? 0 : 1;
  const bool attached = s.initialized && s.pad != nullptr;
  in.padAttached = attached ? 1 : 0;
  for (int i = 0; i < PadButton::kCount; ++i) in.pad[i] = attached && (s.padDown[i] | s.padPressed[i]) != 0 ? 1 : 0;
  in.padX = attached ? s.padLeftX : 0;
  in.padY = attached ? s.padLeftY : 0;
}

const recording::InputState& CurrentInput() {
  SdlState& s = State();
  if (s.recording) return s.frameInput;
  static recording::InputState live;
  ReadLiveInput(live);
  return live;
}

void RecordFrameBoundary() {
  SdlState& s = State();
  recording::EndFrame(s.frame);
  if (s.closed) {
    // A close the editor withdraws ends this frame again later; the frame does not count twice.
    recording::Close(s.frame, EndSignalled());
    return;
  }
  ++s.frame;
  ReadLiveInput(s.frameInput);
  recording::Input(s.frame, s.frameInput);
}

}  // namespace sdl_detail

int ProcessMessage() {
  using namespace sdl_detail;
  const SdlState& s = State();
  if (!s.initialized) return -1;
  PrepareTextForLoop();
  CloseAssetFailures();
  // A frame boundary: presses seen by the frame that ended are no longer news.
  ForgetPresses();
  PumpEvents();
  // Like the window system's own programs in the background, the loop stands still while the window is away.
  WaitAwayAtFrameEnd();
  if (s.recording) RecordFrameBoundary();
  return s.closed ? -1 : 0;
}

bool KeepWindowOpen() {
  using namespace sdl_detail;
  if (EndSignalled()) return false;
  State().closed = false;
  return true;
}

int ProcessMessageInWait() {
  using namespace sdl_detail;
  const SdlState& s = State();
  if (!s.initialized) return -1;
  PumpEvents();
  // Waits poll this in a loop: a short sleep keeps them from spinning a core.
  if (WaitWhileAway()) SDL_Delay(1);
  if (s.closed && s.recording) recording::WaitCutShort();
  return s.closed ? -1 : 0;
}

int ReadKeyboard(std::uint8_t keys[256]) {
  std::memcpy(keys, sdl_detail::CurrentInput().keys, 256);
  return 0;
}

int IsKeyDown(int scanCode) {
  if (scanCode <= 0 || scanCode > 255) return 0;
  return sdl_detail::CurrentInput().keys[scanCode];
}

int GetMousePosition(int* x, int* y) {
  const recording::InputState& in = sdl_detail::CurrentInput();
  if (x != nullptr) *x = in.mouseX;
  if (y != nullptr) *y = in.mouseY;
  return 0;
}

int GetMouseButtons() { return sdl_detail::CurrentInput().buttons; }

int SetMouseCursorVisible(int visible) {
  const bool want = visible != 0;
  // The game asks every frame; only a change goes to the window system.
  sdl_detail::SdlState& s = sdl_detail::State();
  if (s.initialized && want != s.cursorVisible) {
    SDL_ShowCursor(want ? SDL_ENABLE : SDL_DISABLE);
    s.cursorVisible = want;
  }
  return 0;
}
