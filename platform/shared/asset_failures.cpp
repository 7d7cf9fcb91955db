// Assets that cannot be loaded: one stderr line each as it happens, and their names kept until the end of
// start-up, for the box the ui library shows then.
#include <cstdio>

#include "common/asset_file.h"
#include "platform/platform.h"
#include "platform/shared/shared.h"

namespace {

constexpr int kNameBytes = 96;

struct AssetFailures {
  char names[kMaxAssetFailureNames][kNameBytes];
  int count;
  bool closed;  // the frame loop has begun: later failures go to stderr only
};

AssetFailures g_failures;

}  // namespace

void ReportAssetFailure(const char* path, const char* why) {
  if (path == nullptr) path = "";
  std::fprintf(stderr, "nubera platform: cannot load %s: %s\n", path, why != nullptr ? why : "");
  if (g_failures.closed) return;
  if (g_failures.count < kMaxAssetFailureNames) {
    std::snprintf(g_failures.names[g_failures.count], kNameBytes, "%s", AssetBaseName(path));
  }
  ++g_failures.count;
}

int TakeAssetFailures(const char** names, int maxNames) {
  if (g_failures.closed) return 0;
  g_failures.closed = true;
  const int listed = g_failures.count < kMaxAssetFailureNames ? g_failures.count : kMaxAssetFailureNames;
  for (int i = 0; i < listed && i < maxNames; ++i) names[i] = g_failures.names[i];
  return g_failures.count;
}

void CloseAssetFailures() { g_failures.closed = true; }

void ResetAssetFailures() { g_failures = AssetFailures{}; }
