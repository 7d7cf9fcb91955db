// Files opened on the editor's command line or dropped on its window.
#include "editor/editor.h"
#include "ui/file_import.h"
#include "ui/ui_text.h"

namespace editor {

namespace {

void OpenFile(const char* path) {
  const ImportPlan* plan = ui::CheckOpenedFile(path);
  if (plan == nullptr) return;
  if (plan->kind == ImportKind::kStage) {
    // The grid's unsaved changes are asked about before anything is copied or opened.
    if (!ConfirmLeavingChanges(ui::Text(ui::TextId::kCaptionOpen)) || !ui::PlaceCheckedFile(*plan)) return;
    CloseCarriedStroke();
    g_editor.rect.active = false;
    g_set.open = false;
    OpenStageNamed(plan->name);
    return;
  }
  if (!ConfirmLeavingSet(ui::Text(ui::TextId::kCaptionImport)) || !ui::PlaceCheckedFile(*plan)) return;
  CloseCarriedStroke();
  g_editor.rect.active = false;
  OpenSetInPanel(plan->name);
}

}  // namespace

void OpenDroppedFiles() {
  char path[kDroppedPathBytes];
  while (TakeDroppedFile(path, sizeof path) != 0) OpenFile(path);
}

}  // namespace editor
