// One frame of play: the steps in their order, which is also the drawing order.
#include "game/play/play_internal.h"
#include "game/play/worded_picture.h"

namespace play {

void RunPlayFrame(PlayField& field, PlayHost& host, const FrameInput& input) {
  FadeInStep(*host.fade);
  DrawImage(0, 0, PictureInUse(host.background, host.backgroundEnglish), 0);
  UpdatePaddleAndBalls(field, host, input);
  RunTilePass(field, host);
  // The game-over pause is measured from here, after the pass.
  const std::int32_t frameTime = GetTickMs();
  CheckOutOfShots(field, host, frameTime);
}

}  // namespace play
