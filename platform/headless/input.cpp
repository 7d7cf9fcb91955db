// Keyboard and mouse of the headless backend: the state the script set for the current frame.
#include <cstring>

#include "platform/headless/headless_internal.h"

using headless_detail::g_run;

int ReadKeyboard(std::uint8_t keys[256]) {
  if (keys == nullptr) return -1;
  std::memcpy(keys, g_run.keys, sizeof g_run.keys);
  return 0;
}

int IsKeyDown(int scanCode) {
  if (scanCode < 0 || scanCode > 255) return 0;
  return g_run.keys[scanCode] != 0 ? 1 : 0;
}

int GetMousePosition(int* x, int* y) {
  if (x != nullptr) *x = g_run.mouseX;
  if (y != nullptr) *y = g_run.mouseY;
  return 0;
}

int GetMouseButtons() { return g_run.mouseButtons; }

int SetMouseCursorVisible(int) { return 0; }
