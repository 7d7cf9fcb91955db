// The standing-still picture both programs show: the picture of the moment the clock began to stand still,
// dimmed, with the pause band's word across its middle.
#include "ui/still.h"

#include "platform/platform.h"
#include "ui/ui_text.h"

namespace {

constexpr int kDimOf256 = 100;      // the held picture at about 40 % of its brightness
constexpr int kDarkDimOf256 = 48;   // behind a page of text (the help screen): about 20 %
constexpr int kBandTop = 216;
constexpr int kBandHeight = 48;
constexpr std::uint32_t kBandColor = 0x10131C;
constexpr std::uint32_t kBandEdgeColor = 0x7080A8;
constexpr std::uint32_t kLabelColor = 0xFFFFFF;

}  // namespace

int DrawStandingStill(int label) {
  DrawHeldPicture(label != 0 ? kDimOf256 : kDarkDimOf256);
  if (label == 0) return 0;
  FillCanvasRect(0, kBandTop, kScreenWidth, kBandHeight, kBandEdgeColor);
  FillCanvasRect(0, kBandTop + 1, kScreenWidth, kBandHeight - 2, kBandColor);
  const char* word = ui::Text(ui::TextId::kPauseBand);
  const int x = (kScreenWidth - CanvasTextWidth(word)) / 2;
  DrawCanvasText(x, kBandTop + (kBandHeight - kCanvasTextHeight) / 2, word, kLabelColor);
  return 0;
}

namespace ui {

namespace {

// Every text of every table, one after another; "" for a text a language leaves out.
const char* TableText(int index) {
  constexpr int kPerLanguage = static_cast<int>(TextId::kCount);
  if (index < 0 || index / kPerLanguage >= LanguageCount()) return nullptr;
  const char* text = TextIn(index / kPerLanguage, static_cast<TextId>(index % kPerLanguage));
  return text != nullptr ? text : "";
}

}  // namespace

void StartUi() {
  SetStandingStillPainter(DrawStandingStill);
  SetGlyphTextSource(TableText);
  SetLanguageSource({SetLanguage, CurrentLanguage});
}

}  // namespace ui
