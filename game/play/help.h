// The help screen both programs show with H: the keys of the scene, then a legend of the tile families,
// each with its picture from the tile sheet and one line on what it does.
#pragma once

#include "ui/ui_text.h"

namespace play {

// One line of a scene's keys: the keys, and what they do (looked up when drawn, in the language in use).
struct HelpLine {
  ui::TextId keys;
  ui::TextId what;
};

inline constexpr int kHelpLinesMax = 9;  // a ninth line draws the lines closer, so the legend still fits

// A scene's help: its name and up to kHelpLinesMax lines of keys.
struct HelpPage {
  ui::TextId scene;
  const HelpLine* lines;
  int lineCount;
};

// Draws the page over whatever the frame holds (the standing-still picture): the title, the keys, the
// legend with the pictures of `tileSheet` (kTileSheetCells handles; null draws no pictures) and how to close.
void DrawHelpPage(const HelpPage& page, const int* tileSheet);

}  // namespace play
