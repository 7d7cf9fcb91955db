// The frame loops' input step: keyboard, pointer, buttons and gamepad read once into the frame's record.
#include "game/play/frame_input.h"

#include <cstdint>

#include "platform/platform.h"

namespace play {

namespace {

// A hold counter as the keys' counters count: saturating, so a button held for years never reads as pressed.
void CountHeld(std::int32_t& counter, bool down) {
  if (!down) {
    counter = 0;
  } else if (counter < INT32_MAX) {
    ++counter;
  }
}

void ReadPad(PadInput& pad) {
  std::uint8_t buttons[PadButton::kCount] = {};
  int x = 0;
  int y = 0;
  pad.attached = ReadGamepad(buttons, &x, &y) != 0 ? 1 : 0;
  for (int i = 0; i < PadButton::kCount; ++i) CountHeld(pad.buttons[i], pad.attached != 0 && buttons[i] != 0);
  pad.leftX = pad.attached != 0 ? x : 0;
  pad.leftY = pad.attached != 0 ? y : 0;
  CountHeld(pad.stickLeft, pad.leftX <= -kStickHalfway);
  CountHeld(pad.stickRight, pad.leftX >= kStickHalfway);
}

}  // namespace

void ReadFrameInput(FrameInput& input) {
  std::uint8_t keys[kKeyCount] = {};
  ReadKeyboard(keys);
  UpdateKeyHoldCounters(input.keys, keys);
  int x = 0;
  int y = 0;
  GetMousePosition(&x, &y);
  input.mouseX = x;
  input.mouseY = y;
  input.mouseButtons = GetMouseButtons();
  ReadPad(input.pad);
}

}  // namespace play
