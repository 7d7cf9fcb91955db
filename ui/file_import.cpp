// The questions and messages around taking a file from outside into the stage folder.
#include "ui/file_import.h"

#include <cstdio>

#include "ui/dialog.h"
#include "ui/ui_text.h"

namespace ui {

namespace {

// Turns the outcome of an import check into what the player sees, and asks before a different file
// is replaced. CheckOpenedFile fills the one plan held here and returns its address, so the caller
// must finish PlaceCheckedFile with it before checking another file, which overwrites it.
ImportPlan g_plan;

TextId ProblemText(ImportProblem problem) {
  switch (problem) {
    case ImportProblem::kNotOurs: return TextId::kImportNotOurs;
    case ImportProblem::kUnreadable: return TextId::kImportUnreadable;
    case ImportProblem::kDamagedSet: return TextId::kImportDamagedSet;
    case ImportProblem::kDamagedStage: return TextId::kImportDamagedStage;
    case ImportProblem::kBadName: return TextId::kImportBadName;
    case ImportProblem::kFolderFileUnreadable: return TextId::kImportFolderUnreadable;
    case ImportProblem::kNone: break;
  }
  // Reached for kNone and for a value outside the enumeration, so a refused plan has some text to
  // show.
  return TextId::kImportUnreadable;
}

}  // namespace

const ImportPlan* CheckOpenedFile(const char* path) {
  if (PlanImport(path, g_plan)) return &g_plan;
  ShowMessageBox(Text(TextId::kCaptionError), Text(ProblemText(g_plan.problem)), MessageIcon::kError);
  return nullptr;
}

bool PlaceCheckedFile(const ImportPlan& plan) {
  if (plan.place == ImportPlace::kDifferent) {
    char question[3 * kSetTextBytes + 256];
    std::snprintf(question, sizeof question,
                  Text(plan.kind == ImportKind::kSet ? TextId::kImportReplaceSet : TextId::kImportReplaceStage),
                  plan.name);
    if (AskQuestion(Text(TextId::kCaptionImportFile), question) != QuestionAnswer::kYes) return false;
  }
  // A plan whose place is not kDifferent comes here without a question.
  if (!CarryOutImport(plan)) {
    ShowMessageBox(Text(TextId::kCaptionError), Text(TextId::kImportWriteFailed), MessageIcon::kError);
    return false;
  }
  return true;
}

}  // namespace ui
