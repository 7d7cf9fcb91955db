// The frame loops' input step: keyboard, pointer and buttons read once into the frame's record.
#include "game/play/frame_input.h"

#include <cstdint>

#include "platform/platform.h"

namespace play {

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
}

}  // namespace play
