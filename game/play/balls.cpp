// The ball pool: free-slot search and the per-frame motion of one ball with its wall bounces.
#include <algorithm>

#include "game/play/play_internal.h"

namespace play {

namespace {

constexpr std::int32_t kRightWallX = 415;
constexpr std::int32_t kLeftWallX = 25;
constexpr std::int32_t kTopWallY = 26;
constexpr std::int32_t kBottomY = 480;

}  // namespace

void ResetBallPool(PlayField& field) {
  for (Ball& ball : field.balls.slot) {
    ball.active = 0;
    ball.y = kBottomY;
  }
}

std::int32_t FindFreeBall(const PlayField& field) {
  for (int i = 0; i < kBallSlots; ++i) {
    if (field.balls.slot[i].active == 0) return i;
  }
  return kNoFreeBall;
}

// Each step reads the codes as the step before left them: a ball turned at the right wall is carried
// back in the same frame, one turned at the left wall or the top waits for the next frame.
void MoveBall(PlayField& field, const PlayHost& host, int slot) {
  if (slot < 0 || slot >= kBallSlots) return;
  Ball& ball = field.balls.slot[slot];
  // A free slot must keep its y below the field, or the tiles and the paddle would see it.
  if (ball.active != 1) return;
  // The one place the play field reads the speed: one outside 1..4 (a bad stage file) plays as the nearest.
  const std::int32_t s = std::clamp<std::int32_t>(host.ballSpeed, kStageSpeedMin, kStageSpeedMax);
  const PlayAssets& assets = host.assets;

  if (ball.h == kMotionForward) {
    ball.x += s;
    if (ball.x >= kRightWallX) {
      ball.h = kMotionBack + GetRandom(1);
      PlayBounce(assets);
    }
  }
  if (ball.h == kMotionForwardFast) {
    ball.x += s + 1;
    if (ball.x >= kRightWallX) {
      ball.h = kMotionBack + GetRandom(1);
      PlayBounce(assets);
    }
  }
  if (ball.h == kMotionBack) {
    ball.x -= s;
    if (ball.x <= kLeftWallX) {
      ball.h = kMotionForward + GetRandom(1);
      PlayBounce(assets);
    }
  }
  if (ball.h == kMotionBackFast) {
    ball.x -= s + 1;
    if (ball.x <= kLeftWallX) {
      ball.h = kMotionForward + GetRandom(1);
      PlayBounce(assets);
    }
  }

  if (ball.v == kMotionForward) {
    ball.y += s;
  } else if (ball.v == kMotionForwardFast) {
    ball.y += s + 1;
  } else if (ball.v == kMotionBack) {
    ball.y -= s;
  }
  if (ball.y <= kTopWallY) {
    ball.v = kMotionForward + GetRandom(1);
    PlayBounce(assets);
  }
  if (ball.v == kMotionBackFast) ball.y -= s + 1;
  // A ball turned above may be turned once more here: the later draw decides.
  if (ball.y <= kTopWallY) {
    ball.v = kMotionForward + GetRandom(1);
    PlayBounce(assets);
  }
  if (ball.y >= kBottomY) ball.active = 0;

  DrawImage(ball.x, ball.y, PictureOf(assets.paddleSheet, kBallPictureCell), 1);
}

}  // namespace play
