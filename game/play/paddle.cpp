// The paddle: its movement in both control modes and by the pad, firing, the catch of every ball, the Space key
// (or the pad's BACK) and the HUD.
#include <algorithm>

#include "game/play/play_internal.h"
#include "ui/fit_text.h"
#include "ui/text_layout.h"
#include "ui/ui_text.h"

namespace play {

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

// Left, right and slow, as the arrows and left Shift give them to the paddle and to a caught ball.
struct Steer {
  bool left;
  bool right;
  bool slow;
};

Steer KeySteer(const FrameInput& input) {
  return {KeyHeld(input.keys, Key::kLeft), KeyHeld(input.keys, Key::kRight), KeyHeld(input.keys, Key::kLeftShift)};
}

// The pad's D-pad or left stick; LEFTSHOULDER slows, and so does the stick pushed less than half way.
Steer PadSteer(const FrameInput& input) {
  const std::int32_t x = input.pad.leftX;
  const bool dpadLeft = PadHeld(input, PadButton::kLeft);
  const bool dpadRight = PadHeld(input, PadButton::kRight);
  const bool stickLeft = x <= -kStickDeadZone;
  const bool stickRight = x >= kStickDeadZone;
  const bool stickGentle = (stickLeft || stickRight) && x > -kStickHalfway && x < kStickHalfway;
  return {dpadLeft || stickLeft, dpadRight || stickRight,
          PadHeld(input, PadButton::kLeftShoulder) || (stickGentle && !dpadLeft && !dpadRight)};
}

// The keyboard and the pad together: either one's arrow or slow holds.
Steer EitherSteer(const FrameInput& input) {
  const Steer keys = KeySteer(input);
  const Steer pad = PadSteer(input);
  return {keys.left || pad.left, keys.right || pad.right, keys.slow || pad.slow};
}

// Both flags come from the position before either move, so a step of 6 may overshoot a limit by up to 5
// pixels and stop there.
void StepPaddle(std::int32_t& x, const Steer& steer, const PaddleShape& shape) {
  const bool atLeft = x <= kPaddleLeftLimit;
  const bool atRight = x >= shape.rightLimit;
  const std::int32_t step = steer.slow ? 2 : 6;
  if (!atRight && steer.right) x += step;
  if (!atLeft && steer.left) x -= step;
}

void MovePaddle(PlayField& field, const PlayHost& host, const FrameInput& input, const PaddleShape& shape) {
  std::int32_t& x = field.paddleX;
  if (host.controlMode == kControlKeyboard) {
    StepPaddle(x, EitherSteer(input), shape);
  } else if (host.controlMode == kControlMouse) {
    const Steer pad = PadSteer(input);
    const bool pointerMoved = input.mouseX != field.padPointerX || input.mouseY != field.padPointerY;
    if (pad.left || pad.right) {
      StepPaddle(x, pad, shape);
      field.padMovedPaddle = 1;
      field.padPointerX = input.mouseX;
      field.padPointerY = input.mouseY;
    } else if (field.padMovedPaddle == 0 || pointerMoved) {
      field.padMovedPaddle = 0;
      const std::int32_t mouseX = input.mouseX;
      if (mouseX <= kPaddleLeftLimit) {
        x = kPaddleLeftLimit;
      } else if (mouseX >= shape.rightLimit) {
        x = shape.rightLimit;
      } else {
        x = mouseX;
      }
    }
  }
}

// Z, or the pad's X, fires to the left; X, or the pad's B, to the right.
void Fire(PlayField& field, const PlayHost& host, bool pressed, std::int32_t horizontalCode) {
  if (!pressed || *host.shotsLeft <= 0) return;
  const std::int32_t slot = FindFreeBall(field);
  if (slot == kNoFreeBall) return;
  if (host.shotsSpent) *host.shotsLeft -= 1;
  Ball& ball = field.balls.slot[slot];
  ball.active = 1;
  ball.x = field.paddleX + kFireOffsetX;
  ball.y = kFireY;
  ball.h = horizontalCode;
  ball.v = kMotionForwardFast;
}

bool InCatchWindow(const PlayField& field, const Ball& ball, const PaddleShape& shape) {
  return ball.x >= field.paddleX - kCatchLeftReach && ball.x <= field.paddleX + shape.catchReach &&
         ball.y >= kCatchTopY && ball.y <= kCatchBottomY;
}

// With no arrow held the ball keeps its horizontal code; with both held Left decides.
void CatchBall(Ball& ball, const PlayHost& host, const Steer& steer) {
  PlayBounce(host.assets);
  if (steer.right) ball.h = steer.slow ? kMotionForward : kMotionForwardFast;
  if (steer.left) ball.h = steer.slow ? kMotionBack : kMotionBackFast;
  ball.v = kMotionBackFast;
}

// The name plate at the HUD's top, where the stage backgrounds carry theirs.
constexpr int kPlateLeft = 456, kPlateTop = 6, kPlateRight = 634, kPlateBottom = 42;
constexpr Color kPlateFrame = 0x1E5A5A;
constexpr Color kPlateFill = 0x3A9A9A;
constexpr Color kPlateText = 0xFFFFFF;
constexpr Color kPlateEdge = 0x0A2A2A;
constexpr int kPlateTextPad = 6;
constexpr int kTextHeight = 16;

void DrawPlate(const char* label) {
  static char fitted[512];
  DrawBox(kPlateLeft, kPlateTop, kPlateRight, kPlateBottom, kPlateFrame, 1);
  DrawBox(kPlateLeft + 2, kPlateTop + 2, kPlateRight - 2, kPlateBottom - 2, kPlateFill, 1);
  ui::FitText(label, kPlateRight - kPlateLeft - 2 * kPlateTextPad, GetTextWidth, fitted, sizeof fitted);
  const int x = (kPlateLeft + kPlateRight - GetTextWidth(fitted)) / 2;
  DrawText(x, (kPlateTop + kPlateBottom - kTextHeight) / 2, fitted, kPlateText, kPlateEdge);
}

// The stage line comes from the host as the frame began, so the frame that leaves by Space still names
// the stage it leaves.
void DrawHud(const PlayField& field, const PlayHost& host, std::int32_t stageNumber, const char* stageLabel) {
  const Color blue = host.assets.blue;
  if (host.plateLabel != nullptr) DrawPlate(host.plateLabel);
  if (stageLabel != nullptr) {
    DrawText(kHudX, 60, stageLabel, blue, 0);
  } else {
    DrawTextFormat(kHudX, 60, blue, ui::Text(ui::TextId::kHudStage), static_cast<int>(stageNumber));
  }
  DrawText(kHudX, 100, ui::Text(ui::TextId::kHudShotsLeft), blue, 0);
  DrawTextFormat(kHudX, 120, blue, "%d", static_cast<int>(*host.shotsLeft));
  DrawText(kHudX, 160, ui::Text(ui::TextId::kHudScore), blue, 0);
  DrawTextFormat(kHudX, 180, blue, "%d", static_cast<int>(field.score));
  DrawText(kHudX, 220, host.highScoreLabel != nullptr ? host.highScoreLabel : ui::Text(ui::TextId::kHudHighScore),
           blue, 0);
  DrawTextFormat(kHudX, 240, blue, "%d", static_cast<int>(host.highScore));
  DrawText(kHudX, 280, ui::Text(ui::TextId::kHudFireLeft), blue, 0);
  DrawText(kHudX, 300, ui::Text(ui::TextId::kHudFireRight), blue, 0);
  DrawText(kHudX, 340, ui::Text(ui::TextId::kHudMove), blue, 0);
  DrawText(kHudX, 380, ui::Text(ui::TextId::kHudBack1), blue, 0);
  DrawText(kHudX, 400, host.spaceLabel != nullptr ? host.spaceLabel : ui::Text(ui::TextId::kHudBack2), blue, 0);
}

}  // namespace

void UpdatePaddleAndBalls(PlayField& field, PlayHost& host, const FrameInput& input) {
  // The one place the play field reads the paddle index: one outside 0..6 (a bad stage file) plays as the
  // nearest, and never indexes past the tables.
  const std::int32_t index = std::clamp<std::int32_t>(host.paddleIndex, kStagePaddleMin, kStagePaddleMax);
  const PaddleShape& shape = kPaddleShapes[index];
  const std::int32_t stageNumber = host.stageNumber;
  const char* const stageLabel = host.stageLabel;

  DrawImage(field.paddleX, kPaddleY, PictureOf(host.assets.paddleSheet, index), 1);
  MovePaddle(field, host, input, shape);

  Fire(field, host, KeyPressed(input.keys, Key::kZ) || PadPressed(input, PadButton::kX), kMotionBack);
  Fire(field, host, KeyPressed(input.keys, Key::kX) || PadPressed(input, PadButton::kB), kMotionForward);

  const Steer steer = EitherSteer(input);
  for (int i = 0; i < kBallSlots; ++i) {
    Ball& ball = field.balls.slot[i];
    if (ball.active != 1) continue;
    MoveBall(field, host, i);
    if (InCatchWindow(field, ball, shape)) CatchBall(ball, host, steer);
  }

  if (KeyPressed(input.keys, Key::kSpace) || PadPressed(input, PadButton::kBack)) CallHook(host.onSpace, host);

  DrawHud(field, host, stageNumber, stageLabel);
}

}  // namespace play
