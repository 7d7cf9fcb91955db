// The standing-still picture both backends show: the picture of the moment the clock began to stand still,
// dimmed, with the pause band's word across its middle.
#include <cstring>

#include "platform/platform.h"
#include "platform/shared/shared.h"
#include "ui/ui_text.h"

namespace {

constexpr int kPixels = kScreenWidth * kScreenHeight;
constexpr std::uint32_t kDimOf256 = 100;      // the held picture at about 40 % of its brightness
constexpr std::uint32_t kDarkDimOf256 = 48;   // behind a page of text (the help screen): about 20 %
constexpr int kBandTop = 216;
constexpr int kBandHeight = 48;
constexpr std::uint32_t kBandColor = 0x10131C;
constexpr std::uint32_t kBandEdgeColor = 0x7080A8;
constexpr std::uint32_t kLabelColor = 0xFFFFFF;

alignas(64) std::uint32_t g_held[kPixels];

std::uint32_t Dim(std::uint32_t p, std::uint32_t of256) {
  const std::uint32_t rb = ((p & 0xFF00FFu) * of256 >> 8) & 0xFF00FFu;
  const std::uint32_t g = ((p & 0x00FF00u) * of256 >> 8) & 0x00FF00u;
  return rb | g;
}

}  // namespace

void HoldPicture(const std::uint32_t* picture) {
  if (picture != nullptr) std::memcpy(g_held, picture, sizeof g_held);
}

void DrawHeldPicture(bool label) {
  std::uint32_t* canvas = CanvasPixels();
  const std::uint32_t of256 = label ? kDimOf256 : kDarkDimOf256;
  for (int i = 0; i < kPixels; ++i) canvas[i] = Dim(g_held[i], of256);
  if (!label) return;
  FillCanvasRect(0, kBandTop, kScreenWidth, kBandHeight, kBandEdgeColor);
  FillCanvasRect(0, kBandTop + 1, kScreenWidth, kBandHeight - 2, kBandColor);
  const char* word = ui::Text(ui::TextId::kPauseBand);
  const int x = (kScreenWidth - CanvasTextWidth(word)) / 2;
  DrawCanvasText(x, kBandTop + (kBandHeight - kCanvasTextHeight) / 2, word, kLabelColor);
}

int DrawStandingStill(int label) {
  DrawHeldPicture(label != 0);
  return 0;
}
