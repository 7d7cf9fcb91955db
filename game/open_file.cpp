// Files opened on the game's command line or dropped on its window: a stage set joins the stage folder and the
// set list opens on it; a stage file joins it as a stage the editor-stage entry (G) plays.
#include <cstdio>
#include <cstring>

#include "game/game.h"
#include "ui/file_import.h"
#include "ui/ui_text.h"

namespace game {

namespace {

// Scenes where nothing is being played: a set opened there is shown at once. Elsewhere a stage or a roll
// would be cut short, so the set only joins the folder and a box says where it is.
bool ShowsNoPlay(std::int32_t scene) {
  return scene == kSceneTitle || scene == kSceneSelect || scene == kSceneSetList;
}

void SayAdded(ui::TextId text, const char* name) {
  char line[3 * kSetTextBytes + 256];
  std::snprintf(line, sizeof line, ui::Text(text), name);
  ShowMessageBox(ui::Text(ui::TextId::kCaptionImportFile), line, MessageIcon::kInformation);
}

void OpenFile(const char* path) {
  const ImportPlan* plan = ui::CheckOpenedFile(path);
  if (plan == nullptr || !ui::PlaceCheckedFile(*plan)) return;
  if (plan->kind == ImportKind::kStage) {
    SayAdded(ui::TextId::kImportStageAdded, plan->name);
    return;
  }
  if (!ShowsNoPlay(g_shell.scene)) {
    SayAdded(ui::TextId::kImportSetAdded, plan->name);
    return;
  }
  if (g_shell.scene == kSceneTitle) StopSound(g_assets.startupSound);
  OpenSetList();
  HighlightListedSet(plan->name);
}

}  // namespace

void HighlightListedSet(const char* fileName) {
  for (int i = 0; i < g_sets.listing.count; ++i) {
    if (std::strcmp(g_sets.listing.entries[i].fileName, fileName) == 0) g_sets.cursor = i;
  }
}

void OpenDroppedFiles() {
  char path[kDroppedPathBytes];
  while (TakeDroppedFile(path, sizeof path) != 0) OpenFile(path);
}

}  // namespace game
