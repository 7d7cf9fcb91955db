// The SDL backend's frame pacing: FlipScreen holds each frame to its slot in a 60-a-second schedule and sends
// the window only the rows that changed.
#include <time.h>

#include <cerrno>
#include <cstring>

#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/shared/shared.h"

namespace {

void SleepUntilNs(std::int64_t deadline) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(deadline / 1000000000LL);
  ts.tv_nsec = static_cast<long>(deadline % 1000000000LL);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

}  // namespace

int FlipScreen() {
  using namespace sdl_detail;
  SdlState& s = State();
  if (!s.run.initialized) return -1;
  const std::int64_t now = NowNs();
  std::int64_t frame = s.pacing.framesSinceAnchor + 1;
  std::int64_t due = FrameDeadlineNs(s.pacing.anchorNs, frame);
  constexpr std::int64_t kLateToleranceNs = 2000000;  // timer wake-up jitter, not a missed frame
  if (now - due > 1000000000LL) {
    // After a modal wait: a new schedule from now.
    s.pacing.anchorNs = now;
    frame = 0;
    due = now;
  } else if (now - due > kLateToleranceNs) {
    // A frame that missed its slot waits for the next one, as on a display's vertical blank: never a burst
    // of frames to catch up.
    while (due < now) due = FrameDeadlineNs(s.pacing.anchorNs, ++frame);
  }
  if (due > now) SleepUntilNs(due);
  s.pacing.framesSinceAnchor = frame;
  if (s.pacing.framesSinceAnchor >= kFramesPerSecond * 3600) {
    s.pacing.anchorNs = FrameDeadlineNs(s.pacing.anchorNs, s.pacing.framesSinceAnchor);
    s.pacing.framesSinceAnchor = 0;
  }
  s.still.flippedAway = WindowAway();
  const std::uint32_t* canvas = CanvasPixels();
  if (s.window.needsPresent || s.window.displayed != s.picture.shown) {
    std::memcpy(s.picture.shown, canvas, sizeof s.picture.shown);
    Present(s.picture.shown);
    return 0;
  }
  // Only the band of rows that changed is scaled and sent; the window keeps showing the rest.
  int first = -1;
  int last = -1;
  constexpr std::size_t kRowBytes = sizeof(std::uint32_t) * kScreenWidth;
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint32_t* from = canvas + static_cast<std::ptrdiff_t>(y) * kScreenWidth;
    std::uint32_t* to = s.picture.shown + static_cast<std::ptrdiff_t>(y) * kScreenWidth;
    if (std::memcmp(from, to, kRowBytes) != 0) {
      std::memcpy(to, from, kRowBytes);
      if (first < 0) first = y;
      last = y;
    }
  }
  if (first >= 0) PresentRows(s.picture.shown, first, last + 1);
  return 0;
}
