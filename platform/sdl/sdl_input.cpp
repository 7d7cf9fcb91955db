// The SDL backend's input: window messages, keyboard and mouse as the programs read them (the gamepad: sdl_pad.cpp).
#include <cstring>

#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/shared/shared.h"

namespace sdl_detail {

void ClearKeyboard() {
  SdlInputState& in = State().input;
  std::memset(in.sdlDown, 0, sizeof in.sdlDown);
  std::memset(in.sdlPressed, 0, sizeof in.sdlPressed);
  std::memset(in.sdlSwallowed, 0, sizeof in.sdlSwallowed);
  std::memset(in.sdlHeldLastFrame, 0, sizeof in.sdlHeldLastFrame);
  std::memset(in.sdlPressDeferred, 0, sizeof in.sdlPressDeferred);
  in.mouseDown = false;
  in.mousePressed = false;
  in.rightDown = false;
  in.rightPressed = false;
}

void HandleEvent(const SDL_Event& e) {
  SdlState& s = State();
  switch (e.type) {
    case SDL_QUIT:
      s.run.closed = true;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          s.run.closed = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
          s.window.needsPresent = true;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          s.window.needsPresent = true;
          NoteWindowSize();
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
          s.window.needsPresent = true;
          s.still.minimized = false;
          UpdateStandingStill();
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          s.still.minimized = true;
          UpdateStandingStill();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          s.still.focused = true;
          UpdateStandingStill();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Key releases made elsewhere never reach us: nothing may stay held.
          ClearKeyboard();
          s.still.focused = false;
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
        s.input.sdlSwallowed[sc] = 1;
        SetFullscreen(!s.window.fullscreen);
        break;
      }
      if (s.input.sdlHeldLastFrame[sc] != 0) s.input.sdlPressDeferred[sc] = 1;
      s.input.sdlDown[sc] = 1;
      s.input.sdlPressed[sc] = 1;
      break;
    }
    case SDL_KEYUP: {
      const int sc = e.key.keysym.scancode;
      if (sc < 0 || sc >= SDL_NUM_SCANCODES) break;
      s.input.sdlDown[sc] = 0;
      s.input.sdlSwallowed[sc] = 0;
      break;
    }
    case SDL_TEXTINPUT:
      KeepFramedTyping(e.text.text);
      break;
    case SDL_DROPFILE:
      // Only reported: what a dropped file means is the program's to say (TakeDroppedFile).
      if (e.drop.file != nullptr) {
        QueueDroppedFile(e.drop.file);
        SDL_free(e.drop.file);
      }
      break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
      HandlePadEvent(e);
      break;
    case SDL_MOUSEMOTION:
      s.input.mouseX = e.motion.x;
      s.input.mouseY = e.motion.y;
      break;
    case SDL_MOUSEBUTTONDOWN:
      s.input.mouseX = e.button.x;
      s.input.mouseY = e.button.y;
      if (e.button.button == SDL_BUTTON_LEFT) {
        s.input.mouseDown = true;
        s.input.mousePressed = true;
      } else if (e.button.button == SDL_BUTTON_RIGHT) {
        s.input.rightDown = true;
        s.input.rightPressed = true;
      }
      break;
    case SDL_MOUSEBUTTONUP:
      s.input.mouseX = e.button.x;
      s.input.mouseY = e.button.y;
      if (e.button.button == SDL_BUTTON_LEFT) s.input.mouseDown = false;
      if (e.button.button == SDL_BUTTON_RIGHT) s.input.rightDown = false;
      break;
    default:
      break;
  }
}

// A signal to end counts as the window closed.
bool TakeEndSignal(SDL_Event* event) {
  if (!EndSignalled() || State().run.closed) return false;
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
  const SdlWindowState& win = State().window;
  if (win.needsPresent && win.displayed != nullptr) Present(win.displayed);
}

bool WaitEvent(SDL_Event* event, int timeoutMs) {
  if (TakeEndSignal(event)) return true;
  if (SDL_WaitEventTimeout(event, timeoutMs) == 0) return TakeEndSignal(event);
  HandleEvent(*event);
  KeepMusicLooping();
  return true;
}

void ForgetPresses() {
  SdlInputState& k = State().input;
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    k.sdlHeldLastFrame[sc] = (k.sdlDown[sc] | k.sdlPressed[sc]) != 0 && k.sdlPressDeferred[sc] == 0;
    // A deferred press is the news of the frame that starts now.
    k.sdlPressed[sc] = k.sdlPressDeferred[sc];
  }
  std::memset(k.sdlPressDeferred, 0, sizeof k.sdlPressDeferred);
  std::memset(State().pad.padPressed, 0, sizeof State().pad.padPressed);
  k.mousePressed = false;
  k.rightPressed = false;
}

bool IdleInWait(int ms) {
  PumpEvents();
  const SdlRunState& run = State().run;
  if (!WaitWhileAway()) return false;
  SDL_Delay(static_cast<Uint32>(ms));
  return !run.closed;
}

void ReadLiveInput(RecordedInput& in) {
  const SdlInputState& k = State().input;
  const SdlPadState& gp = State().pad;
  std::memset(in.keys, 0, sizeof in.keys);
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    if ((k.sdlDown[sc] | k.sdlPressed[sc]) == 0 || k.sdlSwallowed[sc] != 0 || k.sdlPressDeferred[sc] != 0) continue;
    const int key = PlatformKeyOf(sc);
    if (key != 0) in.keys[key] = 1;
  }
  WindowToPicture(State().window.view, k.mouseX, k.mouseY, &in.mouseX, &in.mouseY);
  in.buttons = ((k.mouseDown || k.mousePressed) ? 1 : 0) | ((k.rightDown || k.rightPressed) ? 2 : 0);
  in.active = WindowAway() ? 0 : 1;
  const bool attached = State().run.initialized && gp.pad != nullptr;
  in.padAttached = attached ? 1 : 0;
  for (int i = 0; i < PadButton::kCount; ++i) in.pad[i] = attached && (gp.padDown[i] | gp.padPressed[i]) != 0 ? 1 : 0;
  in.padX = attached ? gp.padLeftX : 0;
  in.padY = attached ? gp.padLeftY : 0;
}

const RecordedInput& CurrentInput() {
  SdlRecordingState& rec = State().recording;
  if (rec.recording) return rec.frameInput;
  static RecordedInput live;
  ReadLiveInput(live);
  return live;
}

void RecordFrameBoundary() {
  const SdlRunState& run = State().run;
  SdlRecordingState& rec = State().recording;
  rec.recorder.endFrame(rec.frame);
  if (run.closed) {
    // A close the editor withdraws ends this frame again later; the frame does not count twice.
    rec.recorder.close(rec.frame, EndSignalled());
    return;
  }
  ++rec.frame;
  ReadLiveInput(rec.frameInput);
  rec.recorder.input(rec.frame, rec.frameInput);
}

}  // namespace sdl_detail

int ProcessMessage() {
  using namespace sdl_detail;
  const SdlState& s = State();
  if (!s.run.initialized) return -1;
  PrepareTextForLoop();
  CloseAssetFailures();
  // A frame boundary: presses seen by the frame that ended are no longer news.
  ForgetPresses();
  PumpEvents();
  // Like the window system's own programs in the background, the loop stands still while the window is away.
  WaitAwayAtFrameEnd();
  if (s.recording.recording) RecordFrameBoundary();
  return s.run.closed ? -1 : 0;
}

bool KeepWindowOpen() {
  using namespace sdl_detail;
  if (EndSignalled()) return false;
  State().run.closed = false;
  return true;
}

int ProcessMessageInWait() {
  using namespace sdl_detail;
  const SdlState& s = State();
  if (!s.run.initialized) return -1;
  PumpEvents();
  // Waits poll this in a loop: a short sleep keeps them from spinning a core.
  if (WaitWhileAway()) SDL_Delay(1);
  if (s.run.closed && s.recording.recording) s.recording.recorder.waitCutShort();
  return s.run.closed ? -1 : 0;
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
  const RecordedInput& in = sdl_detail::CurrentInput();
  if (x != nullptr) *x = in.mouseX;
  if (y != nullptr) *y = in.mouseY;
  return 0;
}

int GetMouseButtons() { return sdl_detail::CurrentInput().buttons; }

int SetMouseCursorVisible(int visible) {
  const bool want = visible != 0;
  // The game asks every frame; only a change goes to the window system.
  sdl_detail::SdlState& s = sdl_detail::State();
  if (s.run.initialized && want != s.input.cursorVisible) {
    SDL_ShowCursor(want ? SDL_ENABLE : SDL_DISABLE);
    s.input.cursorVisible = want;
  }
  return 0;
}
