// The help screen: the scene's keys and the legend of the tile families.
#include "game/play/help.h"

#include <cstdio>

#include "common/tiles.h"
#include "platform/platform.h"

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

struct LegendLine {
  int cells[2];  // tile sheet cells shown; -1 for none
  const char* text;
};

// One line per family a player meets; the hidden block shows the editor's picture of it.
constexpr LegendLine kLegend[] = {
    {{0, -1}, "ブロック：当てると壊れて点が入るよ"},
    {{kTileSolidFirst, -1}, "かたいブロック：壊れずにボールをはね返すよ"},
    {{kTileTurnUp, -1}, "矢印タイル：ボールを矢印の向きに曲げるよ"},
    {{kTileSplit, kTileSpawner}, "分裂タイル・発生タイル：ボールが増えるよ"},
    {{kTileHardFirst, -1}, "がんじょうブロック：５回当てると壊れるよ"},
    {{kTileTargetFirst, -1}, "まと：ボールが通り抜けて点が入るよ"},
    {{kTileBomb, -1}, "ばくだん：フィールドのブロックをまとめて消すよ"},
    {{kHiddenBlockEditorCell, -1}, "かくれブロック：当たると姿を現すよ"},
};

}  // namespace

void DrawHelpPage(const HelpPage& page, const int* tileSheet) {
  char title[128];
  std::snprintf(title, sizeof title, "ヘルプ（%s）", page.scene != nullptr ? page.scene : "");
  DrawText(kLeft, kTitleY, title, kTitleColor, kEdgeColor);
  const int lines = page.lineCount < kHelpLinesMax ? page.lineCount : kHelpLinesMax;
  const int lineHeight = lines > kKeyLinesRoomy ? kKeyLineHeightTight : kKeyLineHeight;
  for (int i = 0; i < lines && page.lines != nullptr; ++i) {
    const int y = kKeysY + lineHeight * i;
    DrawText(kLeft, y, page.lines[i].keys, kKeyColor, kEdgeColor);
    DrawText(kWhatX, y, page.lines[i].what, kTextColor, kEdgeColor);
  }
  const int legendTitleY = kKeysY + lineHeight * lines + kLegendGap;
  DrawText(kLeft, legendTitleY, "タイルのしくみ", kTitleColor, kEdgeColor);
  for (int i = 0; i < static_cast<int>(sizeof kLegend / sizeof kLegend[0]); ++i) {
    const int y = legendTitleY + kLegendTitleHeight + kLegendLineHeight * i;
    for (int c = 0; c < 2; ++c) {
      const int cell = kLegend[i].cells[c];
      if (tileSheet != nullptr && cell >= 0 && cell < kTileSheetCells) {
        DrawImage(kLeft + kCellPixels * c, y, tileSheet[cell], 1);
      }
    }
    DrawText(kLegendTextX, y + (kCellPixels - 16) / 2, kLegend[i].text, kTextColor, kEdgeColor);
  }
  DrawText(kLeft, kCloseY, "何かキーを押すか、クリックすると閉じるよ", kTitleColor, kEdgeColor);
}

}  // namespace play
