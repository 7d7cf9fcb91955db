// The picture kept while the clock stands still: the backends hand over the shown picture when it begins to
// stand still, and the ui library draws it dimmed beneath its pause band.
#include <cstring>

#include "platform/platform.h"
#include "platform/shared/shared.h"

namespace {

constexpr int kPixels = kScreenWidth * kScreenHeight;

alignas(64) std::uint32_t g_held[kPixels];
StandingStillPainter g_painter = nullptr;

std::uint32_t Dim(std::uint32_t p, std::uint32_t of256) {
  const std::uint32_t rb = ((p & 0xFF00FFu) * of256 >> 8) & 0xFF00FFu;
  const std::uint32_t g = ((p & 0x00FF00u) * of256 >> 8) & 0x00FF00u;
  return rb | g;
}

}  // namespace

void HoldPicture(const std::uint32_t* picture) {
  if (picture != nullptr) std::memcpy(g_held, picture, sizeof g_held);
}

int DrawHeldPicture(int dimOf256) {
  const std::uint32_t of256 = dimOf256 < 0 ? 0u : (dimOf256 > 256 ? 256u : static_cast<std::uint32_t>(dimOf256));
  std::uint32_t* canvas = CanvasPixels();
  for (int i = 0; i < kPixels; ++i) canvas[i] = Dim(g_held[i], of256);
  return 0;
}

void SetStandingStillPainter(StandingStillPainter painter) { g_painter = painter; }

void PaintStandingStill() {
  if (g_painter != nullptr) {
    g_painter(1);
  } else {
    DrawHeldPicture(256);
  }
}
