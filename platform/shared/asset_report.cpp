// Assets that cannot be loaded: one stderr line each as it happens, and one error box at the end of
// start-up that lists them, so a game without its pictures never stays black without a word.
#include <cstdio>
#include <cstring>

#include "common/asset_file.h"
#include "platform/shared/shared.h"
#include "ui/ui_text.h"

namespace {

constexpr int kListedNames = 40;  // more would not fit the box; the rest are counted
constexpr int kNameBytes = 96;

struct AssetReport {
  char names[kListedNames][kNameBytes];
  int count;
  bool boxShown;  // the frame loop has begun: later failures go to stderr only
};

AssetReport g_report;

// The box text is built here once, at the end of start-up.
char g_boxText[kListedNames * (kNameBytes + 4) + 256];

}  // namespace

void ReportAssetFailure(const char* path, const char* why) {
  if (path == nullptr) path = "";
  std::fprintf(stderr, "nubera platform: cannot load %s: %s\n", path, why != nullptr ? why : "");
  if (g_report.boxShown) return;
  if (g_report.count < kListedNames) {
    std::snprintf(g_report.names[g_report.count], kNameBytes, "%s", AssetBaseName(path));
  }
  ++g_report.count;
}

const char* TakeAssetFailureBox() {
  if (g_report.boxShown) return nullptr;
  g_report.boxShown = true;
  if (g_report.count == 0) return nullptr;
  int used = std::snprintf(g_boxText, sizeof g_boxText, ui::Text(ui::TextId::kAssetReportHead),
                           g_report.count);
  const int listed = g_report.count < kListedNames ? g_report.count : kListedNames;
  for (int i = 0; i < listed && used >= 0 && used < static_cast<int>(sizeof g_boxText); ++i) {
    used += std::snprintf(g_boxText + used, sizeof g_boxText - static_cast<std::size_t>(used), "%s%s",
                          i == 0 ? "" : ui::Text(ui::TextId::kListSeparator), g_report.names[i]);
  }
  if (g_report.count > listed && used >= 0 && used < static_cast<int>(sizeof g_boxText)) {
    std::snprintf(g_boxText + used, sizeof g_boxText - static_cast<std::size_t>(used), ui::Text(ui::TextId::kAssetReportMore),
                  g_report.count - listed);
  }
  return g_boxText;
}

void ResetAssetFailures() { g_report = AssetReport{}; }
