// Standing still and the sound level, for both programs' frame loops: the pause of a play scene (P, or a
// pad's START through TogglePause), the help screen (H, closed by any key or a click), the window in the
// background, and the keys M, - and = with the level indicator they show.
//
// A host runs StepStandStill once a frame, right after reading the frame's input and testing Escape. When
// it returns anything but kScene, the host skips its scene's work for the frame (nothing of it moves, no
// random draw, no sound) and draws DrawStillView instead; the clock the programs read stands still meanwhile
// (HoldTime), so no timed wait of the scene is shortened. Frames still pass and are flipped as always.
#pragma once

#include <cstdint>

#include "game/play/frame_input.h"
#include "game/play/help.h"

namespace play {

// What one frame of a host's loop shows.
enum class FrameView : std::int32_t {
  kScene,   // the scene runs as it always has
  kAway,    // the window is in the background: the standing-still picture
  kPaused,  // a play scene stands still: the standing-still picture
  kHelp,    // the help screen over the dimmed picture the scene showed last
};

// What P and H do in the scene a host runs this frame.
enum class PauseScope : std::int32_t {
  kNone,  // neither (the staff roll)
  kHelp,  // H shows the help screen (the title, the stage select, the editor)
  kPlay,  // P pauses and resumes; H shows the help screen and leaves the scene paused behind it
};

// One per program; all 0 at start.
struct StandStill {
  std::int32_t paused = 0;           // 1: the play scene stands still until P (or TogglePause) again
  std::int32_t help = 0;             // 1: the help screen is shown
  std::int32_t indicatorFrames = 0;  // frames the sound level indicator still shows
  std::int32_t holding = 0;          // 1: this program holds the platform's clock and sound
  std::int32_t lastButtons = 0;      // the mouse buttons of the frame before, to see a click
  std::int32_t buttonSwallowed = 0;  // 1: the click that closed the help reads as up until released
  std::int32_t escapeSwallowed = 0;  // 1: the Escape that took a step back reads as up until released
};

// Frames the sound level indicator stays after a key: one second.
inline constexpr std::int32_t kIndicatorFrames = 60;

// Called by a host's frame loop once a frame (see above). Reads P and H, any key or click while the help is
// shown, and M, -, = and the keypad's - and + while it is not; holds or lets go of the platform's clock and
// sound. May clear the left button of `input` (the click that closed the help, until it is released).
FrameView StepStandStill(StandStill& state, FrameInput& input, PauseScope scope);

// Called by a host's frame loop right after reading the frame's input, before it tests Escape for quitting:
// Escape on the help page closes it (one step back) instead of ending the program, and an Escape that took a
// step back (here or through SwallowEscape) reads as up in `input` until it is released, so the key still
// held in the next frames quits nothing. True when Escape closed the help in this frame.
bool StepHelpEscape(StandStill& state, FrameInput& input);
// Called by a host whose screen Escape took one step back in this frame: from now on that Escape reads as up
// in `input` until it is released. Both backends: the same.
void SwallowEscape(StandStill& state, FrameInput& input);

// Pauses a running play scene or resumes a paused one, as P does; takes effect from the next
// StepStandStill. For hosts with another pause control (a pad's START).
void TogglePause(StandStill& state);

// Called by a host in place of its scene's work when StepStandStill did not return kScene: the standing-still
// picture, with the help page (and the tile legend from `tileSheet`, kTileSheetCells handles) for kHelp.
void DrawStillView(FrameView view, const ui::HelpPage& help, const int* tileSheet);

// Called by a host's frame loop after StepStandStill returned kScene, kPaused or kHelp (L keeps the help page
// open, so its language key works where it is shown): L switches the language at
// once (each table in turn: Japanese, English), has the platform remember it (RememberLanguage) and names
// the window `title` in it. True when it switched, for a host that keeps texts made before (the staff roll).
bool StepLanguageKey(const FrameInput& input, ui::TextId title);

// Called by a host last before FlipScreen in every frame: the sound level, for a second after it changed.
void DrawSoundIndicator(StandStill& state);

}  // namespace play
