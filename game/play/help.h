// The help screen both programs show with H: the ui library's page with the scene's keys, and under them the
// legend of the tile families, each with its picture from the tile sheet and one line on what it does.
#pragma once

#include "ui/help_page.h"

namespace play {

// Draws the page over whatever the frame holds (the standing-still picture), with the tile legend drawn from
// `tileSheet` (kTileSheetCells handles; null draws no pictures).
void DrawHelpPage(const ui::HelpPage& page, const int* tileSheet);

}  // namespace play
