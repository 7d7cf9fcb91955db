// One frame's input: read from the platform once, at the start of the frame, by both programs' loops.
//
// Nothing later in a frame asks the platform for keys, mouse or buttons; everything acts on this record.
// So a frame sees one consistent state, a test sets the record and runs any step, and a recorder that logs
// the record each frame logs exactly what the program read. The gamepad is a device of its own beside them.
#pragma once

#include <cstdint>

#include "common/key_counters.h"
#include "platform/platform.h"

namespace play {

// The left stick: within the dead zone it is at rest (a stick left alone rarely reads 0); pushed to half
// way or further on an axis it counts as fully pushed.
inline constexpr std::int32_t kStickDeadZone = 8000;
inline constexpr std::int32_t kStickHalfway = 16384;

// The pad in use, as read this frame; all 0 while none is attached.
struct PadInput {
  std::int32_t attached = 0;
  std::int32_t buttons[PadButton::kCount] = {};  // frames each button has been down, like the keys' counters
  std::int32_t leftX = 0;                        // the left stick, kPadAxisMin..kPadAxisMax, 0 at rest
  std::int32_t leftY = 0;
  std::int32_t stickLeft = 0;   // frames the stick has been pushed half way or further to the left
  std::int32_t stickRight = 0;  // ... to the right
};

struct FrameInput {
  KeyHoldCounters keys = {};      // frames each key has been down; 1: it went down in this frame
  std::int32_t mouseX = 0;        // pointer position in picture pixels (also when the window is scaled)
  std::int32_t mouseY = 0;
  std::int32_t mouseButtons = 0;  // bit 0: the left button is down, bit 1: the right one
  PadInput pad;
};

// Called by the game's and the editor's frame loop right after ClearScreen: the keyboard table into the
// hold counters, then the pointer, the buttons and the pad. Headless: the state the script set for this frame.
void ReadFrameInput(FrameInput& input);

inline constexpr std::int32_t kLeftButton = 1;
inline constexpr std::int32_t kRightButton = 2;
inline bool LeftButtonDown(const FrameInput& input) { return (input.mouseButtons & kLeftButton) != 0; }
inline bool RightButtonDown(const FrameInput& input) { return (input.mouseButtons & kRightButton) != 0; }

// The pad's button went down in this frame / is down, as KeyPressed and KeyHeld for keys.
inline bool PadPressed(const FrameInput& input, int button) {
  return button >= 0 && button < PadButton::kCount && input.pad.buttons[button] == 1;
}
inline bool PadHeld(const FrameInput& input, int button) {
  return button >= 0 && button < PadButton::kCount && input.pad.buttons[button] != 0;
}

// The pad's BACK and START held together: the pad's way to quit, as Escape.
inline bool PadQuitHeld(const FrameInput& input) {
  return PadHeld(input, PadButton::kBack) && PadHeld(input, PadButton::kStart);
}
// The pair became held in this frame: one of the two went down while the other was held.
inline bool PadQuitPressed(const FrameInput& input) {
  return PadQuitHeld(input) && (PadPressed(input, PadButton::kBack) || PadPressed(input, PadButton::kStart));
}

// In play, the pause's key went down in this frame: P, or the pad's START. The game's pause asks this
// rather than the P key alone, so the pad pauses wherever P does.
inline bool PausePressed(const FrameInput& input) {
  return KeyPressed(input.keys, Key::kP) || PadPressed(input, PadButton::kStart);
}

}  // namespace play
