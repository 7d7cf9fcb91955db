// The end of a stage: the clear sequence with its fall, the game over with its pause, and the fade-in.
// What follows either end (unlocking, the next scene, refilled shots) is the host's, through its hooks.
#include <limits>

#include "game/play/play_internal.h"
#include "game/play/worded_picture.h"

namespace play {

namespace {

// The clear or game-over picture in the language in use.
int EndPicture(const PlayAssets& assets, int cell) {
  return PictureInUse(PictureOf(assets.endPictures, cell), PictureOf(assets.endPicturesEnglish, cell));
}

constexpr std::int32_t kClearFallMs = 5000;
constexpr std::int32_t kGameOverWaitMs = 3000;
constexpr std::int32_t kFallPerFrame = 10;
constexpr std::int32_t kRetireY = 479;
constexpr std::int32_t kEndPictureY = 150;
constexpr int kClearPictureCell = 0;
constexpr int kGameOverPictureCell = 1;
constexpr std::int32_t kFadeStep = 5;
constexpr std::int32_t kFullBrightness = 255;

// The brightness FadeInStep applied last: the one place either program sets it, so overlays can put it back.
std::int32_t g_sceneBrightness = kFullBrightness;

// The millisecond clock wraps like a 32-bit counter; the difference is taken the same way.
std::int32_t MsBetween(std::int32_t then, std::int32_t now) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(then));
}

}  // namespace

void RunClearStep(PlayField& field, PlayHost& host) {
  if (field.clearSoundPlayed == 0) {
    PlaySound(host.assets.clearSound, kPlayBackground, kPlayFromStart);
    field.clearSoundPlayed = 1;
  }
  if (MsBetween(field.lastBreakMs, GetTickMs()) > kClearFallMs) {
    CallHook(host.onClearEnd, host);
    return;
  }
  DrawImage(0, kEndPictureY, EndPicture(host.assets, kClearPictureCell), 1);
  for (Ball& ball : field.balls.slot) {
    if (ball.active != 1) continue;
    ball.y += kFallPerFrame;
    ball.h = kMotionStill;
    if (ball.y >= kRetireY) {
      ball.active = 0;
      // Only the fall gives shots back, and only where firing took them.
      if (host.shotsSpent && *host.shotsLeft < std::numeric_limits<std::int32_t>::max()) *host.shotsLeft += 1;
    }
  }
}

void CheckOutOfShots(PlayField& field, PlayHost& host, std::int32_t frameTime) {
  int freeSlots = 0;
  for (const Ball& ball : field.balls.slot) {
    if (ball.active == 0) ++freeSlots;
  }
  if (*host.shotsLeft != 0 || freeSlots != kBallSlots) return;

  DrawImage(0, kEndPictureY, EndPicture(host.assets, kGameOverPictureCell), 1);
  FlipScreen();
  // Nothing is drawn or updated during the pause; a closed window ends it early.
  while (MsBetween(frameTime, GetTickMs()) <= kGameOverWaitMs) {
    if (ProcessMessageInWait() != 0) break;
  }
  CallHook(host.onGameOver, host);
}

void FadeInStep(std::int32_t& brightness) {
  std::int32_t& b = brightness;
  if (b <= kFullBrightness) {
    SetDrawBrightness(b, b, b);
    g_sceneBrightness = b;
    b += kFadeStep;
  }
  if (b > kFullBrightness) {
    SetDrawBrightness(kFullBrightness, kFullBrightness, kFullBrightness);
    g_sceneBrightness = kFullBrightness;
  }
}

void UseFullBrightness() { SetDrawBrightness(kFullBrightness, kFullBrightness, kFullBrightness); }

void RestoreSceneBrightness() { SetDrawBrightness(g_sceneBrightness, g_sceneBrightness, g_sceneBrightness); }

}  // namespace play
