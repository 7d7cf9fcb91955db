// Keyboard, mouse and gamepad of the headless backend: the state the script set for the current frame.
#include <cstring>

#include "platform/headless/headless_internal.h"

using headless_detail::g_run;

namespace headless_detail {

// Only detaching clears, so attaching a pad that is already attached keeps its held buttons and
// stick.
void SetPadAttached(bool attached) {
  if (!attached) {
    std::memset(g_run.padButtons, 0, sizeof g_run.padButtons);
    g_run.padLeftX = 0;
    g_run.padLeftY = 0;
  }
  g_run.padAttached = attached;
}

void SetPadButton(int button, bool down) {
  // The range check keeps the index inside padButtons; other numbers are dropped silently.
  if (!g_run.padAttached || button < 0 || button >= PadButton::kCount) return;
  g_run.padButtons[button] = down ? 1 : 0;
}

void SetPadAxis(int axis, int value) {
  if (!g_run.padAttached) return;
  // The script reader already refuses values outside these bounds; one passed in directly is
  // stored as the nearer bound.
  if (value < kPadAxisMin) value = kPadAxisMin;
  if (value > kPadAxisMax) value = kPadAxisMax;
  if (axis == kPadAxisLeftX) g_run.padLeftX = value;
  if (axis == kPadAxisLeftY) g_run.padLeftY = value;
}

}  // namespace headless_detail

// Copies all 256 entries, so the caller's array must be full size.
int ReadKeyboard(std::uint8_t keys[256]) {
  if (keys == nullptr) return -1;
  std::memcpy(keys, g_run.keys, sizeof g_run.keys);
  return 0;
}

int IsKeyDown(int scanCode) {
  // Codes outside the key table read as not down.
  if (scanCode < 0 || scanCode > 255) return 0;
  return g_run.keys[scanCode] != 0 ? 1 : 0;
}

int GetMousePosition(int* x, int* y) {
  if (x != nullptr) *x = g_run.mouseX;
  if (y != nullptr) *y = g_run.mouseY;
  return 0;
}

// A bit mask: left 1 and right 2, so both held read as 3.
int GetMouseButtons() { return g_run.mouseButtons; }

int SetMouseCursorVisible(int) { return 0; }

// Null outputs are skipped; the others are written even when the result is 0 for no pad, and
// detaching has zeroed what they get.
int ReadGamepad(std::uint8_t buttons[PadButton::kCount], int* leftX, int* leftY) {
  if (buttons != nullptr) std::memcpy(buttons, g_run.padButtons, sizeof g_run.padButtons);
  if (leftX != nullptr) *leftX = g_run.padLeftX;
  if (leftY != nullptr) *leftY = g_run.padLeftY;
  return g_run.padAttached ? 1 : 0;
}
