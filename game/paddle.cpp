// The paddle: its movement in both control modes, firing, the catch of every ball, the Space key and the HUD.
#include "game/game.h"

namespace game {

namespace {

constexpr std::int32_t kPaddleY = 440;
constexpr std::int32_t kPaddleLeftLimit = 25;
constexpr std::int32_t kCatchTopY = 428;
constexpr std::int32_t kCatchBottomY = 447;
constexpr std::int32_t kCatchLeftReach = 15;
constexpr std::int32_t kFireOffsetX = 10;
constexpr std::int32_t kFireY = 427;
constexpr std::int32_t kHudX = 460;

struct PaddleShape {
  std::int32_t rightLimit;
  std::int32_t catchReach;
};

// By paddle index 0..6: the picture is the paddle sheet cell of the same number.
constexpr PaddleShape kPaddleShapes[kStagePaddleMax + 1] = {
    {323, 100}, {337, 87}, {350, 73}, {364, 60}, {373, 49}, {383, 39}, {394, 29},
};

bool Held(int scanCode) { return KeyHeld(g_shell.input.keys, scanCode); }
bool Pressed(int scanCode) { return KeyPressed(g_shell.input.keys, scanCode); }

// An editor stage file may hold any number; it plays as the nearest paddle and speed that exist.
std::int32_t ClampPaddleIndex(std::int32_t index) {
  if (index < kStagePaddleMin) return kStagePaddleMin;
  if (index > kStagePaddleMax) return kStagePaddleMax;
  return index;
}

std::int32_t ClampSpeed(std::int32_t speed) {
  if (speed < kStageSpeedMin) return kStageSpeedMin;
  if (speed > kStageSpeedMax) return kStageSpeedMax;
  return speed;
}

void MovePaddle(const PaddleShape& shape) {
  std::int32_t& x = g_play.paddleX;
  // Both flags come from the position before either move, so a step of 6 may overshoot a limit by up
  // to 5 pixels and stop there.
  const bool atLeft = x <= kPaddleLeftLimit;
  const bool atRight = x >= shape.rightLimit;
  if (g_save.controlMode == 1) {
    const std::int32_t step = Held(Key::kLeftShift) ? 2 : 6;
    if (!atRight && Held(Key::kRight)) x += step;
    if (!atLeft && Held(Key::kLeft)) x -= step;
  } else if (g_save.controlMode == 0) {
    const std::int32_t mouseX = g_shell.input.mouseX;
    if (mouseX <= kPaddleLeftLimit) {
      x = kPaddleLeftLimit;
    } else if (mouseX >= shape.rightLimit) {
      x = shape.rightLimit;
    } else {
      x = mouseX;
    }
  }
}

void Fire(int scanCode, std::int32_t horizontalCode) {
  if (!Pressed(scanCode) || g_save.shotsLeft <= 0) return;
  const std::int32_t slot = FindFreeBall();
  if (slot == kNoFreeBall) return;
  if (g_shell.scene != kSceneEditorStage) g_save.shotsLeft -= 1;
  Ball& ball = g_play.balls.slot[slot];
  ball.active = 1;
  ball.x = g_play.paddleX + kFireOffsetX;
  ball.y = kFireY;
  ball.h = horizontalCode;
  ball.v = kMotionForwardFast;
}

bool InCatchWindow(const Ball& ball, const PaddleShape& shape) {
  return ball.x >= g_play.paddleX - kCatchLeftReach && ball.x <= g_play.paddleX + shape.catchReach &&
         ball.y >= kCatchTopY && ball.y <= kCatchBottomY;
}

// With no arrow held the ball keeps its horizontal code; with both held Left decides.
void CatchBall(Ball& ball) {
  PlayBounce();
  const bool shift = Held(Key::kLeftShift);
  if (Held(Key::kRight)) ball.h = shift ? kMotionForward : kMotionForwardFast;
  if (Held(Key::kLeft)) ball.h = shift ? kMotionBack : kMotionBackFast;
  ball.v = kMotionBackFast;
}

void DrawHud(std::int32_t stageNumber) {
  const Color blue = g_assets.blue;
  DrawTextFormat(kHudX, 60, blue, "ステージ　%d", static_cast<int>(stageNumber));
  DrawText(kHudX, 100, "残りの弾数", blue, 0);
  DrawTextFormat(kHudX, 120, blue, "%d", static_cast<int>(g_save.shotsLeft));
  DrawText(kHudX, 160, "現在スコア", blue, 0);
  DrawTextFormat(kHudX, 180, blue, "%d", static_cast<int>(g_play.score));
  DrawText(kHudX, 220, "ハイスコア", blue, 0);
  DrawTextFormat(kHudX, 240, blue, "%d", static_cast<int>(g_save.highScore));
  DrawText(kHudX, 280, "Zで左弾発射", blue, 0);
  DrawText(kHudX, 300, "Xで右弾発射", blue, 0);
  DrawText(kHudX, 340, "方向キーで移動", blue, 0);
  DrawText(kHudX, 380, "スペースキーで", blue, 0);
  DrawText(kHudX, 400, "選択画面に戻る", blue, 0);
}

}  // namespace

void UpdatePaddleAndBalls(std::int32_t paddleIndex, std::int32_t speed) {
  const std::int32_t index = ClampPaddleIndex(paddleIndex);
  const std::int32_t s = ClampSpeed(speed);
  const PaddleShape& shape = kPaddleShapes[index];
  // The HUD names the stage being played even when Space leaves it in this frame.
  const std::int32_t scene = g_shell.scene;
  const std::int32_t stageNumber = scene < 0 && scene >= kSceneEditorStage ? StageOfScene(scene) : scene;

  DrawImage(g_play.paddleX, kPaddleY, g_assets.paddleSheet[index], 1);
  MovePaddle(shape);

  Fire(Key::kZ, kMotionBack);
  Fire(Key::kX, kMotionForward);

  for (int i = 0; i < kBallSlots; ++i) {
    Ball& ball = g_play.balls.slot[i];
    if (ball.active != 1) continue;
    MoveBall(i, s);
    if (InCatchWindow(ball, shape)) CatchBall(ball);
  }

  if (Pressed(Key::kSpace)) ChangeScene(kSceneSelect, SelectMusic::kRestart);

  DrawHud(stageNumber);
}

}  // namespace game
