// The sound level indicator: its own panel, so whatever lies under it (the stage header, the editor's buttons)
// does not show through the words.
#include "ui/sound_level.h"

#include <cstdio>

#include "platform/platform.h"
#include "ui/ui_text.h"

namespace ui {

namespace {

constexpr int kIndicatorX = 472, kIndicatorY = 8;
constexpr int kBarStep = 16;  // one full-width square each
constexpr Color kIndicatorText = 0xFFFFFF;
constexpr Color kIndicatorEdge = 0x101010;
constexpr Color kBarOn = 0x60D0FF;
constexpr Color kBarOff = 0x404858;
constexpr int kIndicatorMargin = 6;
constexpr int kLabelHeight = 18;
constexpr int kIndicatorHeight = kLabelHeight + 16;  // the label's line and the bars' line
constexpr Color kIndicatorPanel = 0x182030;
constexpr Color kIndicatorBorder = 0x8898A8;

}  // namespace

void DrawSoundLevel(int volume, int muted) {
  char label[32];
  if (muted != 0) {
    std::snprintf(label, sizeof label, "%s", Text(TextId::kVolumeMuted));
  } else {
    std::snprintf(label, sizeof label, Text(TextId::kVolumeLevel), volume);
  }
  const int left = kIndicatorX - kIndicatorMargin;
  const int top = kIndicatorY - kIndicatorMargin;
  const int right = kIndicatorX + kBarStep * (kVolumeMax / kVolumeStep) + kIndicatorMargin;
  const int bottom = kIndicatorY + kIndicatorHeight + kIndicatorMargin;
  DrawBox(left, top, right, bottom, kIndicatorBorder, 1);
  DrawBox(left + 1, top + 1, right - 1, bottom - 1, kIndicatorPanel, 1);
  DrawText(kIndicatorX, kIndicatorY, label, kIndicatorText, kIndicatorEdge);
  // Ten bars, one for each step of 10, lit up to the level; all dark while muted.
  const int lit = muted != 0 ? 0 : volume / kVolumeStep;
  for (int i = 0; i < kVolumeMax / kVolumeStep; ++i) {
    DrawText(kIndicatorX + kBarStep * i, kIndicatorY + kLabelHeight, "■", i < lit ? kBarOn : kBarOff, kIndicatorEdge);
  }
}

}  // namespace ui
