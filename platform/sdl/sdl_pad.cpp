// The SDL backend's gamepad: the first game controller attached, through SDL's GameController layer, so any
// pad in SDL's mapping database (or given by SDL_GAMECONTROLLERCONFIG) reads with the same button names.
#include <cstring>

#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"

namespace sdl_detail {

namespace {

// The platform's button of an SDL controller button; -1 for those the programs do not use.
int PadButtonOf(int sdlButton) {
  switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_A: return PadButton::kA;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::kB;
    case SDL_CONTROLLER_BUTTON_X: return PadButton::kX;
    case SDL_CONTROLLER_BUTTON_Y: return PadButton::kY;
    case SDL_CONTROLLER_BUTTON_BACK: return PadButton::kBack;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::kStart;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::kLeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::kRightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::kUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::kDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::kLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::kRight;
    default: return -1;
  }
}

void ReleasePadState() {
  SdlPadState& gp = State().pad;
  std::memset(gp.padDown, 0, sizeof gp.padDown);
  std::memset(gp.padPressed, 0, sizeof gp.padPressed);
  gp.padLeftX = 0;
  gp.padLeftY = 0;
}

// Takes the device at this index as the pad in use; false when it cannot be opened.
bool OpenPad(int deviceIndex) {
  SdlPadState& gp = State().pad;
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (pad == nullptr) return false;
  gp.pad = pad;
  gp.padId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
  ReleasePadState();
  return true;
}

// The first controller still attached takes over from one pulled out; a player with two pads keeps playing.
void OpenFirstAttachedPad() {
  const int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) {
    if (SDL_IsGameController(i) && OpenPad(i)) return;
  }
}

}  // namespace

void InitPad() {
  SdlPadState& gp = State().pad;
  gp.pad = nullptr;
  gp.padId = -1;
  ReleasePadState();
  // Without the subsystem (no device access) the programs simply see no pad. Controllers already plugged
  // in arrive as SDL_CONTROLLERDEVICEADDED events like those plugged in later.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void EndPad() {
  SdlPadState& gp = State().pad;
  if (gp.pad != nullptr) SDL_GameControllerClose(gp.pad);
  gp.pad = nullptr;
  gp.padId = -1;
  ReleasePadState();
}

void HandlePadEvent(const SDL_Event& e) {
  SdlPadState& gp = State().pad;
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      if (gp.pad == nullptr) OpenPad(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (gp.pad == nullptr || e.cdevice.which != gp.padId) break;
      // A pad pulled out holds nothing.
      SDL_GameControllerClose(gp.pad);
      gp.pad = nullptr;
      gp.padId = -1;
      ReleasePadState();
      OpenFirstAttachedPad();
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      if (gp.pad == nullptr || e.cbutton.which != gp.padId) break;
      const int button = PadButtonOf(e.cbutton.button);
      if (button < 0) break;
      const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      gp.padDown[button] = down ? 1 : 0;
      if (down) gp.padPressed[button] = 1;
      break;
    }
    case SDL_CONTROLLERAXISMOTION:
      if (gp.pad == nullptr || e.caxis.which != gp.padId) break;
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) gp.padLeftX = e.caxis.value;
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) gp.padLeftY = e.caxis.value;
      break;
    default:
      break;
  }
}

bool IsPadEventOfButton(const SDL_Event& e, Uint32 type, int button) {
  const SdlPadState& gp = State().pad;
  return e.type == type && gp.pad != nullptr && e.cbutton.which == gp.padId && PadButtonOf(e.cbutton.button) == button;
}

}  // namespace sdl_detail

int ReadGamepad(std::uint8_t buttons[PadButton::kCount], int* leftX, int* leftY) {
  const RecordedInput& in = sdl_detail::CurrentInput();
  for (int i = 0; i < PadButton::kCount; ++i) {
    if (buttons != nullptr) buttons[i] = in.pad[i];
  }
  if (leftX != nullptr) *leftX = in.padX;
  if (leftY != nullptr) *leftY = in.padY;
  return in.padAttached;
}
