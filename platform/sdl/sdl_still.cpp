// The SDL backend standing still: while the window is away (no keyboard focus, or minimised) or the program
// holds the clock, the clock stands still and the sound pauses; while it is away the backend waits for
// window events without using the processor.
#include <cstring>

#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/shared/shared.h"

namespace sdl_detail {

namespace {

// Long enough to cost nothing; the wait ends early on every window event anyway.
constexpr int kAwayWaitMs = 1000;

// Waits until the window is back or closed, showing what `picture` holds again whenever the window lost it.
void WaitForWindow(const std::uint32_t* picture) {
  SdlState& s = State();
  while (WindowAway() && !s.closed) {
    SDL_Event e;
    if (WaitEvent(&e, kAwayWaitMs) && e.type == SDL_TEXTEDITING_EXT) SDL_free(e.editExt.text);
    if (s.needsPresent) Present(picture);
  }
}

}  // namespace

bool WindowAway() {
  const SdlState& s = State();
  return !s.focused || s.minimized;
}

void UpdateStandingStill() {
  SdlState& s = State();
  const bool hold = s.programHold || WindowAway();
  if (!WindowAway()) s.flippedAway = false;
  if (hold == s.timeHeld) return;
  s.timeHeld = hold;
  if (hold) {
    s.heldSince = SDL_GetTicks();
    HoldPicture(s.shown);
  } else {
    s.heldTotal += SDL_GetTicks() - s.heldSince;  // unsigned: right across the tick counter's wrap
  }
  HoldSound(hold);
}

bool WaitWhileAway() {
  SdlState& s = State();
  if (!WindowAway() || s.closed) return !s.closed;
  // The wait's own picture (a half-drawn frame, a dialog) is put aside for the standing-still one.
  std::memcpy(s.canvasBackup, CanvasPixels(), sizeof s.canvasBackup);
  PaintStandingStill();
  Present(CanvasPixels());
  WaitForWindow(CanvasPixels());
  std::memcpy(CanvasPixels(), s.canvasBackup, sizeof s.canvasBackup);
  Present(s.shown);
  return !s.closed;
}

// Called by ProcessMessage: the program has shown its own standing-still frame; nothing more happens
// until the window is back.
void WaitAwayAtFrameEnd() {
  SdlState& s = State();
  if (WindowAway() && s.flippedAway && !s.closed) WaitForWindow(s.shown);
}

}  // namespace sdl_detail

using namespace sdl_detail;

int IsWindowActive() { return CurrentInput().active; }

int HoldTime(int hold) {
  SdlState& s = State();
  s.programHold = hold != 0;
  if (s.initialized) UpdateStandingStill();
  return 0;
}
