// The help screen's legend of the tile families, handed to the ui library's help page.
#include "game/play/help.h"

#include "common/tiles.h"

namespace play {

namespace {

struct LegendCells {
  int cells[2];  // tile sheet cells shown; -1 for none
  ui::TextId text;
};

// One line per family a player meets; the hidden block shows the editor's picture of it.
constexpr LegendCells kLegend[] = {
    {{0, -1}, ui::TextId::kLegendBlock},
    {{kTileSolidFirst, -1}, ui::TextId::kLegendSolid},
    {{kTileTurnUp, -1}, ui::TextId::kLegendTurn},
    {{kTileSplit, kTileSpawner}, ui::TextId::kLegendSplit},
    {{kTileHardFirst, -1}, ui::TextId::kLegendHard},
    {{kTileTargetFirst, -1}, ui::TextId::kLegendTarget},
    {{kTileBomb, -1}, ui::TextId::kLegendBomb},
    {{kHiddenBlockEditorCell, -1}, ui::TextId::kLegendHidden},
};
constexpr int kLegendLines = static_cast<int>(sizeof kLegend / sizeof kLegend[0]);

}  // namespace

void DrawHelpPage(const ui::HelpPage& page, const int* tileSheet) {
  ui::HelpLegendLine lines[kLegendLines];
  for (int i = 0; i < kLegendLines; ++i) {
    lines[i].text = kLegend[i].text;
    for (int c = 0; c < 2; ++c) {
      const int cell = kLegend[i].cells[c];
      lines[i].pictures[c] = tileSheet != nullptr && cell >= 0 && cell < kTileSheetCells ? tileSheet[cell] : -1;
    }
  }
  ui::DrawHelpPage(page, ui::HelpLegend{ui::TextId::kHelpTiles, lines, kLegendLines, kCellPixels});
}

}  // namespace play
