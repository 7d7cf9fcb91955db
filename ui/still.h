// The standing-still picture (pause, help, the window away) and the ui library's start.
#pragma once

// Draws, ignoring the draw brightness, the picture shown when the clock began to stand still (HoldTime(1) or
// the window going away), dimmed, with "一時停止中" across its middle when label != 0; without the label it is
// darker still, a background for a page of text (the help screen). Called by the frame loops in place of their
// scene while they stand still, and by the platform's own waits while the window is away. Returns 0. Both
// backends: the same code, drawn through the platform's canvas operations.
int DrawStandingStill(int label);

namespace ui {

// Called by both programs' start-up before PlatformInit: the platform's own waits (a sound played to its end,
// a dialog) show the standing-still picture while the window is away, and the glyphs of every string table
// are made with the font's sets.
void StartUi();

}  // namespace ui
