// The game's help screens: the keys of the title, the stage select and the play scenes.
#include "game/game.h"

namespace game {

namespace {

// Holds the help screens as constant tables and answers two questions about a scene number. Each
// table pairs the text id of a key with that of its action, and Page wraps it with a heading into
// a HelpPage. Each frame GameMain passes the answer of PauseScopeOf to StepStandStill; when the
// view that comes back is not the scene itself, the page from HelpPageOf goes to DrawStillView.
constexpr ui::HelpLine kTitleLines[] = {
    {ui::TextId::kKeyReturn, ui::TextId::kHelpToSelect},
    {ui::TextId::kKeyH, ui::TextId::kHelpOpenHelp},
    {ui::TextId::kKeyM, ui::TextId::kHelpMute},
    {ui::TextId::kKeyVolume, ui::TextId::kHelpVolume},
    {ui::TextId::kKeyF11, ui::TextId::kHelpFullScreenAlt},
    {ui::TextId::kKeyEsc, ui::TextId::kHelpQuitGame},
};

constexpr ui::HelpLine kSelectLines[] = {
    {ui::TextId::kKeyStages, ui::TextId::kHelpPlayStages},
    {ui::TextId::kKeyG, ui::TextId::kHelpPlayEditorStage},
    {ui::TextId::kKeyS, ui::TextId::kHelpPlaySets},
    {ui::TextId::kKeyModes, ui::TextId::kHelpModes},
    {ui::TextId::kKeyF3, ui::TextId::kHelpSave},
    {ui::TextId::kKeyH, ui::TextId::kHelpOpenHelp},
    {ui::TextId::kKeySound, ui::TextId::kHelpSound},
    {ui::TextId::kKeyF11, ui::TextId::kHelpFullScreen},
    {ui::TextId::kKeyEsc, ui::TextId::kHelpQuitGame},
};

// The set list is a screen of ours: Escape goes back to the stage select, as Space does.
constexpr ui::HelpLine kSetListLines[] = {
    {ui::TextId::kKeyUpDown, ui::TextId::kHelpChooseSet},
    {ui::TextId::kKeyLeftRight, ui::TextId::kHelpSetPage},
    {ui::TextId::kKeyReturn, ui::TextId::kHelpPlaySet},
    {ui::TextId::kKeySpaceEsc, ui::TextId::kHelpBackToSelect},
    {ui::TextId::kKeyH, ui::TextId::kHelpOpenHelp},
    {ui::TextId::kKeySound, ui::TextId::kHelpSound},
};

// Serves the built-in stages and the editor stage alike. The set-stage table repeats these rows
// except for Space, so a change to a shared key belongs in both.
constexpr ui::HelpLine kPlayLines[] = {
    {ui::TextId::kKeyFire, ui::TextId::kHelpFire},
    {ui::TextId::kKeyMousePaddle, ui::TextId::kHelpMovePaddle},
    {ui::TextId::kKeyLeftRight, ui::TextId::kHelpSteer},
    {ui::TextId::kKeySpace, ui::TextId::kHelpBackToSelect},
    {ui::TextId::kKeyP, ui::TextId::kHelpPause},
    {ui::TextId::kKeyH, ui::TextId::kHelpOpenHelpPaused},
    {ui::TextId::kKeySound, ui::TextId::kHelpSound},
    {ui::TextId::kKeyEsc, ui::TextId::kHelpQuitGame},
};

// A set's stage: Space goes back to the set list, not the stage select.
constexpr ui::HelpLine kSetPlayLines[] = {
    {ui::TextId::kKeyFire, ui::TextId::kHelpFire},
    {ui::TextId::kKeyMousePaddle, ui::TextId::kHelpMovePaddle},
    {ui::TextId::kKeyLeftRight, ui::TextId::kHelpSteer},
    {ui::TextId::kKeySpace, ui::TextId::kHelpBackToSets},
    {ui::TextId::kKeyP, ui::TextId::kHelpPause},
    {ui::TextId::kKeyH, ui::TextId::kHelpOpenHelpPaused},
    {ui::TextId::kKeySound, ui::TextId::kHelpSound},
    {ui::TextId::kKeyEsc, ui::TextId::kHelpQuitGame},
};

// N is deduced from the table, so a row added there needs no count changed here: the nine rows of
// kSelectLines give N = 9. A table longer than kHelpLinesMax stops the build.
template <int N>
constexpr ui::HelpPage Page(ui::TextId scene, const ui::HelpLine (&lines)[N]) {
  static_assert(N <= ui::kHelpLinesMax);
  return ui::HelpPage{scene, lines, N};
}

constexpr ui::HelpPage kTitlePage = Page(ui::TextId::kHelpSceneTitle, kTitleLines);
constexpr ui::HelpPage kSelectPage = Page(ui::TextId::kHelpSceneSelect, kSelectLines);
constexpr ui::HelpPage kSetListPage = Page(ui::TextId::kStageSets, kSetListLines);
constexpr ui::HelpPage kPlayPage = Page(ui::TextId::kHelpScenePlay, kPlayLines);
constexpr ui::HelpPage kSetPlayPage = Page(ui::TextId::kHelpScenePlay, kSetPlayLines);

// The same three tests let RunScene call RunCurrentPlayScene, so a new kind of play scene has to
// be added in both places.
bool IsPlayScene(std::int32_t scene) {
  return IsBuiltInStageScene(scene) || scene == kSceneEditorStage || scene == kSceneSetStage;
}

}  // namespace

play::PauseScope PauseScopeOf(std::int32_t scene) {
  if (IsPlayScene(scene)) return play::PauseScope::kPlay;
  if (scene == kSceneTitle || scene == kSceneSelect || scene == kSceneSetList) return play::PauseScope::kHelp;
  // The staff roll, the name entry, the set roll and kSceneSetNext end here.
  return play::PauseScope::kNone;
}

const ui::HelpPage& HelpPageOf(std::int32_t scene) {
  // Must come before the IsPlayScene test, which is also true for a set's stage and would return
  // the page whose Space row names the stage select.
  if (scene == kSceneSetStage) return kSetPlayPage;
  if (IsPlayScene(scene)) return kPlayPage;
  if (scene == kSceneSelect) return kSelectPage;
  if (scene == kSceneSetList) return kSetListPage;
  return kTitlePage;
}

}  // namespace game
