// The help screen: the scene's keys and the legend of the tile families.
#include "game/play/help.h"

#include <cstdio>

#include "common/tiles.h"
#include "platform/platform.h"
#include "ui/ui_text.h"

namespace play {

namespace {

constexpr Color kTitleColor = 0xFFE060;
constexpr Color kKeyColor = 0x90D8FF;
constexpr Color kTextColor = 0xFFFFFF;
constexpr Color kEdgeColor = 0x080808;  // not 0: 0 draws no edge

constexpr int kLeft = 40;
constexpr int kTitleY = 14;
constexpr int kKeysY = 40;
constexpr int kKeyLineHeight = 20;
constexpr int kKeyLinesRoomy = 8;        // up to this many lines keep kKeyLineHeight
constexpr int kKeyLineHeightTight = 18;  // more lines come this close, so the legend stays above the close line
constexpr int kWhatX = 200;
constexpr int kLegendGap = 10;
constexpr int kLegendTitleHeight = 22;
constexpr int kLegendLineHeight = 26;
constexpr int kLegendTextX = kLeft + 2 * kCellPixels + 10;
constexpr int kCloseY = 454;
constexpr int kLanguageRight = 16;  // the language key's line ends this far from the right edge

struct LegendLine {
  int cells[2];  // tile sheet cells shown; -1 for none
  ui::TextId text;
};

// One line per family a player meets; the hidden block shows the editor's picture of it.
constexpr LegendLine kLegend[] = {
    {{0, -1}, ui::TextId::kLegendBlock},
    {{kTileSolidFirst, -1}, ui::TextId::kLegendSolid},
    {{kTileTurnUp, -1}, ui::TextId::kLegendTurn},
    {{kTileSplit, kTileSpawner}, ui::TextId::kLegendSplit},
    {{kTileHardFirst, -1}, ui::TextId::kLegendHard},
    {{kTileTargetFirst, -1}, ui::TextId::kLegendTarget},
    {{kTileBomb, -1}, ui::TextId::kLegendBomb},
    {{kHiddenBlockEditorCell, -1}, ui::TextId::kLegendHidden},
};

}  // namespace

void DrawHelpPage(const HelpPage& page, const int* tileSheet) {
  char title[128];
  std::snprintf(title, sizeof title, ui::Text(ui::TextId::kHelpTitle), ui::Text(page.scene));
  DrawText(kLeft, kTitleY, title, kTitleColor, kEdgeColor);
  // The language key in both languages, on every help page.
  const char* language = ui::Text(ui::TextId::kLanguageSwitch);
  DrawText(kScreenWidth - kLanguageRight - GetTextWidth(language), kTitleY, language, kKeyColor, kEdgeColor);
  const int lines = page.lineCount < kHelpLinesMax ? page.lineCount : kHelpLinesMax;
  const int lineHeight = lines > kKeyLinesRoomy ? kKeyLineHeightTight : kKeyLineHeight;
  for (int i = 0; i < lines && page.lines != nullptr; ++i) {
    const int y = kKeysY + lineHeight * i;
    DrawText(kLeft, y, ui::Text(page.lines[i].keys), kKeyColor, kEdgeColor);
    DrawText(kWhatX, y, ui::Text(page.lines[i].what), kTextColor, kEdgeColor);
  }
  const int legendTitleY = kKeysY + lineHeight * lines + kLegendGap;
  DrawText(kLeft, legendTitleY, ui::Text(ui::TextId::kHelpTiles), kTitleColor, kEdgeColor);
  for (int i = 0; i < static_cast<int>(sizeof kLegend / sizeof kLegend[0]); ++i) {
    const int y = legendTitleY + kLegendTitleHeight + kLegendLineHeight * i;
    for (int c = 0; c < 2; ++c) {
      const int cell = kLegend[i].cells[c];
      if (tileSheet != nullptr && cell >= 0 && cell < kTileSheetCells) {
        DrawImage(kLeft + kCellPixels * c, y, tileSheet[cell], 1);
      }
    }
    DrawText(kLegendTextX, y + (kCellPixels - 16) / 2, ui::Text(kLegend[i].text), kTextColor, kEdgeColor);
  }
  DrawText(kLeft, kCloseY, ui::Text(ui::TextId::kHelpClose), kTitleColor, kEdgeColor);
}

}  // namespace play
