// The end of a stage: the clear sequence with its fall, the game over with its pause, and the fade-in.
#include <limits>

#include "game/game.h"

namespace game {

namespace {

constexpr std::int32_t kClearFallMs = 5000;
constexpr std::int32_t kGameOverWaitMs = 3000;
constexpr std::int32_t kFallPerFrame = 10;
constexpr std::int32_t kRetireY = 479;
constexpr std::int32_t kShotsAfterGameOver = 10;
constexpr std::int32_t kEndPictureY = 150;
constexpr std::int32_t kFadeStep = 5;
constexpr std::int32_t kFullBrightness = 255;

// The millisecond clock wraps like a 32-bit counter; the difference is taken the same way.
std::int32_t MsSince(std::int32_t then) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(GetTickMs()) - static_cast<std::uint32_t>(then));
}

// Stages 1 to 5 unlock the next one when they were the highest unlocked; the last stage leads to the
// staff roll; the editor stage (or a stage already left by Space in this frame) just goes back.
void EndClearedStage() {
  const std::int32_t scene = g_shell.scene;
  if (IsBuiltInStageScene(scene) && scene != kSceneLastStage) {
    const int stage = StageOfScene(scene);
    if (g_save.stagesUnlocked == stage) g_save.stagesUnlocked = stage + 1;
    ChangeScene(kSceneSelect, SelectMusic::kRestart);
  } else if (scene == kSceneLastStage) {
    ChangeScene(kSceneStaffRoll, SelectMusic::kRestart);
  } else {
    ChangeScene(kSceneSelect, SelectMusic::kRestart);
  }
}

}  // namespace

void RunClearStep() {
  if (g_play.clearSoundPlayed == 0) {
    PlaySound(g_assets.clearSound, kPlayBackground, kPlayFromStart);
    g_play.clearSoundPlayed = 1;
  }
  if (MsSince(g_play.lastBreakMs) > kClearFallMs) {
    EndClearedStage();
    return;
  }
  DrawImage(0, kEndPictureY, g_assets.endPictures[0], 1);
  for (Ball& ball : g_play.balls.slot) {
    if (ball.active != 1) continue;
    ball.y += kFallPerFrame;
    ball.h = kMotionStill;
    if (ball.y >= kRetireY) {
      ball.active = 0;
      // Only the fall gives shots back; the editor stage never took any.
      if (g_shell.scene != kSceneEditorStage && g_save.shotsLeft < std::numeric_limits<std::int32_t>::max()) {
        g_save.shotsLeft += 1;
      }
    }
  }
}

void CheckOutOfShots(std::int32_t frameTime) {
  int freeSlots = 0;
  for (const Ball& ball : g_play.balls.slot) {
    if (ball.active == 0) ++freeSlots;
  }
  if (g_save.shotsLeft != 0 || freeSlots != kBallSlots) return;

  DrawImage(0, kEndPictureY, g_assets.endPictures[1], 1);
  FlipScreen();
  // Nothing is drawn or updated during the pause; a closed window ends it early.
  while (static_cast<std::int32_t>(static_cast<std::uint32_t>(GetTickMs()) -
                                   static_cast<std::uint32_t>(frameTime)) <= kGameOverWaitMs) {
    if (ProcessMessageInWait() != 0) break;
  }
  g_save.stagesUnlocked = g_save.stagesUnlocked > 1 ? g_save.stagesUnlocked - 1 : 1;
  g_save.shotsLeft = kShotsAfterGameOver;
  ChangeScene(kSceneSelect, SelectMusic::kRestart);
}

void FadeInStep() {
  std::int32_t& b = g_shell.fade;
  if (b <= kFullBrightness) {
    SetDrawBrightness(b, b, b);
    b += kFadeStep;
  }
  if (b > kFullBrightness) SetDrawBrightness(kFullBrightness, kFullBrightness, kFullBrightness);
}

}  // namespace game
