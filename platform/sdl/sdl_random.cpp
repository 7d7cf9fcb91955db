// The SDL backend's random numbers: the shared generator, seeded once from the time when the platform starts.
#include <time.h>

#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/shared/shared.h"

namespace sdl_detail {

std::uint64_t SeedRandomFromClock() {
  const std::uint64_t seed = static_cast<std::uint64_t>(time(nullptr)) ^ (static_cast<std::uint64_t>(NowNs()) << 20);
  SeedRandom(seed);
  return seed;
}

}  // namespace sdl_detail

int GetRandom(int max) { return NextRandom(max < 0 ? 0 : max); }
