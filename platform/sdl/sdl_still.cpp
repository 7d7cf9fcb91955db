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
  while (WindowAway() && !s.run.closed) {
    SDL_Event e;
    if (WaitEvent(&e, kAwayWaitMs) && e.type == SDL_TEXTEDITING_EXT) SDL_free(e.editExt.text);
    if (s.window.needsPresent) Present(picture);
  }
}

}  // namespace

bool WindowAway() {
  const SdlStillState& still = State().still;
  return !still.focused || still.minimized;
}

void UpdateStandingStill() {
  SdlState& s = State();
  const bool hold = s.still.programHold || WindowAway();
  if (!WindowAway()) s.still.flippedAway = false;
  if (hold == s.still.timeHeld) return;
  s.still.timeHeld = hold;
  if (hold) {
    s.still.heldSince = SDL_GetTicks();
    HoldPicture(s.picture.shown);
  } else {
    s.still.heldTotal += SDL_GetTicks() - s.still.heldSince;  // unsigned: right across the tick counter's wrap
  }
  HoldSound(hold);
}

bool WaitWhileAway() {
  SdlState& s = State();
  if (!WindowAway() || s.run.closed) return !s.run.closed;
  // The wait's own picture (a half-drawn frame, a dialog) is put aside for the standing-still one.
  std::memcpy(s.picture.canvasBackup, CanvasPixels(), sizeof s.picture.canvasBackup);
  PaintStandingStill();
  Present(CanvasPixels());
  WaitForWindow(CanvasPixels());
  std::memcpy(CanvasPixels(), s.picture.canvasBackup, sizeof s.picture.canvasBackup);
  Present(s.picture.shown);
  return !s.run.closed;
}

// Called by ProcessMessage: the program has shown its own standing-still frame; nothing more happens
// until the window is back.
void WaitAwayAtFrameEnd() {
  SdlState& s = State();
  if (WindowAway() && s.still.flippedAway && !s.run.closed) WaitForWindow(s.picture.shown);
}

}  // namespace sdl_detail

using namespace sdl_detail;

int IsWindowActive() { return CurrentInput().active; }

int HoldTime(int hold) {
  SdlState& s = State();
  s.still.programHold = hold != 0;
  if (s.run.initialized) UpdateStandingStill();
  return 0;
}
