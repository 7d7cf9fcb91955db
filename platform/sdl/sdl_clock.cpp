// The SDL backend's clocks: the programs' millisecond clock and the monotonic nanoseconds that pace frames.
#include <time.h>

#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"

namespace sdl_detail {

std::int64_t NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

}  // namespace sdl_detail

int GetTickMs() {
  // Wraps like a 32-bit counter, through unsigned arithmetic so no signed overflow happens. The time the
  // clock stood still (paused, help, the window away) is left out.
  const sdl_detail::SdlState& s = sdl_detail::State();
  const std::uint32_t now = s.still.timeHeld ? s.still.heldSince : static_cast<std::uint32_t>(SDL_GetTicks());
  const int ms = static_cast<int>(now - s.still.heldTotal);
  if (s.recording.recording) s.recording.recorder.clockRead(ms);
  return ms;
}
