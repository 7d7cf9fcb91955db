// The game's side of the play field: the host it makes for each play scene, and what its hooks do.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "game/game.h"
#include "ui/ui_text.h"

namespace game {

namespace {

struct StageParams {
  std::int32_t paddleIndex;
  std::int32_t ballSpeed;
};

// Built-in stages 1..6 by stage number - 1.
constexpr StageParams kBuiltInStageParams[kBuiltInStages] = {
    {0, 1}, {0, 3}, {0, 2}, {2, 2}, {3, 3}, {6, 4},
};

constexpr std::int32_t kShotsAfterGameOver = 10;

// The set's best run as the HUD shows it: the best recorded, or this run so far when that is more.
std::int32_t SetBestShown() {
  const SetProgressEntry* progress = FindSetProgress(g_sets.fileName, false);
  const std::int64_t run = static_cast<std::int64_t>(g_sets.runScore) + std::max<std::int32_t>(g_play.score, 0);
  const std::int64_t best = progress != nullptr ? progress->best : 0;
  return static_cast<std::int32_t>(std::min<std::int64_t>(std::max(run, best), INT32_MAX));
}

// The editor stage and a set's stages cost no shots; the rest of a frame in which Space left one runs as
// the select's, where the fall of a clear gives shots back.
bool ShotsSpentIn(std::int32_t scene) { return scene != kSceneEditorStage && scene != kSceneSetStage; }

// Space leaves a set's stage for the set list, every other stage for the select.
void LeaveBySpace(play::PlayHost& host) {
  ChangeScene(g_shell.scene == kSceneSetStage ? kSceneSetList : kSceneSelect, SelectMusic::kRestart);
  host.shotsSpent = ShotsSpentIn(g_shell.scene);
}

// Stages 1 to 5 unlock the next one when they were the highest unlocked; the last stage leads to the
// staff roll; the editor stage (or a stage already left by Space in this frame) just goes back.
void EndClearedStage(play::PlayHost&) {
  const std::int32_t scene = g_shell.scene;
  if (scene == kSceneSetStage) {
    EndClearedSetStage();
  } else if (IsBuiltInStageScene(scene) && scene != kSceneLastStage) {
    const int stage = StageOfScene(scene);
    if (g_save.stagesUnlocked == stage) g_save.stagesUnlocked = stage + 1;
    ChangeScene(kSceneSelect, SelectMusic::kRestart);
  } else if (scene == kSceneLastStage) {
    ChangeScene(kSceneStaffRoll, SelectMusic::kRestart);
  } else if (scene == kSceneSetList) {
    // A set's stage already left by Space in this frame: the player is back on the set list, uncounted.
  } else {
    ChangeScene(kSceneSelect, SelectMusic::kRestart);
  }
}

// A lost stage takes one unlocked stage away (never the first) and refills the shots.
void EndLostStage(play::PlayHost&) {
  if (g_shell.scene == kSceneSetStage || g_shell.scene == kSceneSetList) {
    EndLostSetStage();
    return;
  }
  g_save.stagesUnlocked = g_save.stagesUnlocked > 1 ? g_save.stagesUnlocked - 1 : 1;
  g_save.shotsLeft = kShotsAfterGameOver;
  ChangeScene(kSceneSelect, SelectMusic::kRestart);
}

}  // namespace

play::PlayHost MakePlayHost(int background, std::int32_t paddleIndex, std::int32_t speed, int backgroundEnglish) {
  const std::int32_t scene = g_shell.scene;
  play::PlayHost host;
  host.background = background;
  host.backgroundEnglish = backgroundEnglish;
  host.paddleIndex = paddleIndex;
  host.ballSpeed = speed;
  host.controlMode = g_save.controlMode;
  host.stageNumber = scene < 0 && scene >= kSceneEditorStage ? StageOfScene(scene) : scene;
  // A set's stage says which set it is, which of its stages of how many, and the set's best run; Space goes
  // back to the set list. The built-in stages and the editor stage keep their own HUD.
  if (scene == kSceneSetStage) {
    host.stageNumber = g_sets.stage + 1;
    static char stageLine[64];
    std::snprintf(stageLine, sizeof stageLine, ui::Text(ui::TextId::kHudSetStage), g_sets.stage + 1,
                  static_cast<int>(g_sets.set.count));
    host.stageLabel = stageLine;
    host.plateLabel = g_sets.set.title[0] != '\0' ? g_sets.set.title : ui::Text(ui::TextId::kSetNoTitle);
    host.highScoreLabel = ui::Text(ui::TextId::kHudSetBest);
    host.spaceLabel = ui::Text(ui::TextId::kHudBackToSets);
  }
  host.shotsLeft = &g_save.shotsLeft;
  host.shotsSpent = ShotsSpentIn(scene);
  // A set's stage shows the set's best run rather than the built-in stages' high score.
  host.highScore = scene == kSceneSetStage ? SetBestShown() : g_save.highScore;
  host.fade = &g_shell.fade;
  host.assets.tileSheet = g_assets.tileSheet;
  host.assets.paddleSheet = g_assets.paddleSheet;
  host.assets.endPictures = g_assets.endPictures;
  host.assets.endPicturesEnglish = g_assets.english.endPictures;
  host.assets.bounceSound = g_assets.bounceSound;
  host.assets.breakSound = g_assets.breakSound;
  host.assets.clearSound = g_assets.clearSound;
  host.assets.blue = g_assets.blue;
  host.onSpace = LeaveBySpace;
  host.onClearEnd = EndClearedStage;
  host.onGameOver = EndLostStage;
  return host;
}

void RunPlayFrame(int background, std::int32_t paddleIndex, std::int32_t speed, int backgroundEnglish) {
  play::PlayHost host = MakePlayHost(background, paddleIndex, speed, backgroundEnglish);
  play::RunPlayFrame(g_play, host, g_shell.input);
}

// The editor stage's speed and paddle are those LoadEditorStage limited as it read the file; the play field
// limits what it is given where it reads it, so values set any other way play safely too.
void RunCurrentPlayScene() {
  const std::int32_t scene = g_shell.scene;
  if (IsBuiltInStageScene(scene)) {
    const int stage = StageOfScene(scene);
    const StageParams& params = kBuiltInStageParams[stage - 1];
    RunPlayFrame(g_assets.stageBackground[stage - 1], params.paddleIndex, params.ballSpeed,
                 g_assets.english.stageBackground[stage - 1]);
  } else if (scene == kSceneEditorStage) {
    RunPlayFrame(g_assets.stageBackground[kEditorStageBackground], g_shell.stageFile.paddleIndex,
                 g_shell.stageFile.ballSpeed, g_assets.english.stageBackground[kEditorStageBackground]);
  } else if (scene == kSceneSetStage && g_sets.stage >= 0 && g_sets.stage < g_sets.set.count) {
    // The set reader took only speeds and paddles the play field has.
    const EditorStageFile& record = g_sets.set.stages[g_sets.stage].record;
    RunPlayFrame(g_assets.stageBackground[kEditorStageBackground], record.paddleIndex, record.ballSpeed,
                 g_assets.english.stageBackground[kEditorStageBackground]);
  }
}

}  // namespace game
