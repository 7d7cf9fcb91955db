// The start-up asset report: one error box at the end of start-up that lists the assets that could not be
// loaded, so a game without its pictures never stays black without a word.
#include "ui/asset_report.h"

#include <cstdio>

#include "platform/platform.h"
#include "ui/dialog.h"
#include "ui/ui_text.h"

namespace {

// The box text is built here once, at the end of start-up.
constexpr int kNameBytes = 96;
char g_boxText[kMaxAssetFailureNames * (kNameBytes + 4) + 256];

}  // namespace

const char* TakeAssetFailureBox() {
  using ui::Text;
  using ui::TextId;
  const char* names[kMaxAssetFailureNames] = {};
  const int count = TakeAssetFailures(names, kMaxAssetFailureNames);
  if (count == 0) return nullptr;
  int used = std::snprintf(g_boxText, sizeof g_boxText, Text(TextId::kAssetReportHead), count);
  const int listed = count < kMaxAssetFailureNames ? count : kMaxAssetFailureNames;
  for (int i = 0; i < listed && used >= 0 && used < static_cast<int>(sizeof g_boxText); ++i) {
    used += std::snprintf(g_boxText + used, sizeof g_boxText - static_cast<std::size_t>(used), "%s%s",
                          i == 0 ? "" : Text(TextId::kListSeparator), names[i]);
  }
  if (count > listed && used >= 0 && used < static_cast<int>(sizeof g_boxText)) {
    std::snprintf(g_boxText + used, sizeof g_boxText - static_cast<std::size_t>(used), Text(TextId::kAssetReportMore),
                  count - listed);
  }
  return g_boxText;
}

namespace ui {

void ShowAssetReport() {
  if (const char* box = TakeAssetFailureBox()) ShowMessageBox(Text(TextId::kCaptionError), box, MessageIcon::kError);
}

}  // namespace ui
