// One frame's input: read from the platform once, at the start of the frame, by both programs' loops.
//
// Nothing later in a frame asks the platform for keys, mouse or buttons; everything acts on this record.
// So a frame sees one consistent state, a test sets the record and runs any step, and a recorder that logs
// the record each frame logs exactly what the program read. A gamepad's state joins it here.
#pragma once

#include <cstdint>

#include "common/key_counters.h"

namespace play {

struct FrameInput {
  KeyHoldCounters keys = {};      // frames each key has been down; 1: it went down in this frame
  std::int32_t mouseX = 0;        // pointer position in picture pixels (also when the window is scaled)
  std::int32_t mouseY = 0;
  std::int32_t mouseButtons = 0;  // bit 0: the left button is down, bit 1: the right one
};

// Called by the game's and the editor's frame loop right after ClearScreen: the keyboard table into the
// hold counters, then the pointer and the buttons. Headless: the state the script set for this frame.
void ReadFrameInput(FrameInput& input);

inline constexpr std::int32_t kLeftButton = 1;
inline constexpr std::int32_t kRightButton = 2;
inline bool LeftButtonDown(const FrameInput& input) { return (input.mouseButtons & kLeftButton) != 0; }
inline bool RightButtonDown(const FrameInput& input) { return (input.mouseButtons & kRightButton) != 0; }

}  // namespace play
