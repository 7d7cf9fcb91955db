// The help page's frame: title, language key, the keys of the scene, the legend handed in, the closing line.
#include "ui/help_page.h"

#include <cstdio>

#include "platform/platform.h"

namespace ui {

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
constexpr int kLegendLineExtra = 1;  // a legend line is a picture tall and this much more
constexpr int kLegendTextGap = 10;   // between the pictures and the legend's text
constexpr int kTextHeight = 16;
constexpr int kCloseY = 454;
constexpr int kLanguageRight = 16;  // the language key's line ends this far from the right edge

}  // namespace

void DrawHelpPage(const HelpPage& page, const HelpLegend& legend) {
  char title[128];
  std::snprintf(title, sizeof title, Text(TextId::kHelpTitle), Text(page.scene));
  DrawText(kLeft, kTitleY, title, kTitleColor, kEdgeColor);
  // The language key in both languages, on every help page.
  const char* language = Text(TextId::kLanguageSwitch);
  DrawText(kScreenWidth - kLanguageRight - GetTextWidth(language), kTitleY, language, kKeyColor, kEdgeColor);
  const int lines = page.lineCount < kHelpLinesMax ? page.lineCount : kHelpLinesMax;
  const int lineHeight = lines > kKeyLinesRoomy ? kKeyLineHeightTight : kKeyLineHeight;
  for (int i = 0; i < lines && page.lines != nullptr; ++i) {
    const int y = kKeysY + lineHeight * i;
    DrawText(kLeft, y, Text(page.lines[i].keys), kKeyColor, kEdgeColor);
    DrawText(kWhatX, y, Text(page.lines[i].what), kTextColor, kEdgeColor);
  }
  const int legendTitleY = kKeysY + lineHeight * lines + kLegendGap;
  DrawText(kLeft, legendTitleY, Text(legend.title), kTitleColor, kEdgeColor);
  const int size = legend.pictureSize;
  for (int i = 0; i < legend.lineCount && legend.lines != nullptr; ++i) {
    const HelpLegendLine& line = legend.lines[i];
    const int y = legendTitleY + kLegendTitleHeight + (size + kLegendLineExtra) * i;
    for (int c = 0; c < 2; ++c) {
      if (line.pictures[c] >= 0) DrawImage(kLeft + size * c, y, line.pictures[c], 1);
    }
    DrawText(kLeft + 2 * size + kLegendTextGap, y + (size - kTextHeight) / 2, Text(line.text), kTextColor, kEdgeColor);
  }
  DrawText(kLeft, kCloseY, Text(TextId::kHelpClose), kTitleColor, kEdgeColor);
}

}  // namespace ui
