// Frames for which each key has been held, shared by the game and the editor.
#pragma once

#include <cstdint>

inline constexpr int kKeyCount = 256;

// Counter i is 0 while key i is up, 1 in the frame it goes down, and grows while it is held.
struct KeyHoldCounters {
  std::int32_t count[kKeyCount];
};

// keysDown: 1 for every key that is down (the platform's ReadKeyboard table). Counters saturate at
// INT32_MAX instead of overflowing, so a key held for years never reads as freshly pressed.
void UpdateKeyHoldCounters(KeyHoldCounters& counters, const std::uint8_t keysDown[kKeyCount]);

// The key went down in this frame (its counter is exactly 1): how both programs' keys act.
inline bool KeyPressed(const KeyHoldCounters& counters, int scanCode) {
  return scanCode >= 0 && scanCode < kKeyCount && counters.count[scanCode] == 1;
}

// The key is down in this frame, however long it has been.
inline bool KeyHeld(const KeyHoldCounters& counters, int scanCode) {
  return scanCode >= 0 && scanCode < kKeyCount && counters.count[scanCode] != 0;
}
