// The sound level indicator both programs show for a second after M, - or =.
#pragma once

namespace ui {

// Called by both programs' frame loops last before FlipScreen while the indicator shows, with the draw
// brightness at full: a small panel in the top right corner with the level in words (volume 0..kVolumeMax,
// or muted != 0) and ten bars lit up to it (none while muted). Drawn through the platform's drawing
// operations; the same on both backends.
void DrawSoundLevel(int volume, int muted);

}  // namespace ui
