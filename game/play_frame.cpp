// One frame of a play scene, and the StageParams of each play scene.
#include "game/game.h"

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

}  // namespace

void RunPlayFrame(int background, std::int32_t paddleIndex, std::int32_t speed) {
  FadeInStep();
  DrawImage(0, 0, background, 0);
  UpdatePaddleAndBalls(paddleIndex, speed);
  RunTilePass();
  const std::int32_t frameTime = GetTickMs();
  CheckOutOfShots(frameTime);
}

// The editor stage passes its file's values as read; the play field clamps them where it uses them.
void RunCurrentPlayScene() {
  const std::int32_t scene = g_shell.scene;
  if (IsBuiltInStageScene(scene)) {
    const int stage = StageOfScene(scene);
    const StageParams& params = kBuiltInStageParams[stage - 1];
    RunPlayFrame(g_assets.stageBackground[stage - 1], params.paddleIndex, params.ballSpeed);
  } else if (scene == kSceneEditorStage) {
    RunPlayFrame(g_assets.stageBackground[kEditorStageBackground], g_shell.stageFile.paddleIndex,
                 g_shell.stageFile.ballSpeed);
  }
}

}  // namespace game
