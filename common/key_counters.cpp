// Key hold counters: the per-frame key state both programs act on.
#include "common/key_counters.h"

#include <cstdint>
#include <limits>


void UpdateKeyHoldCounters(KeyHoldCounters& counters, const std::uint8_t keysDown[kKeyCount]) {
  for (int i = 0; i < kKeyCount; ++i) {
    std::int32_t& c = counters.count[i];
    if (keysDown[i] == 1) {
      if (c < std::numeric_limits<std::int32_t>::max()) ++c;
    } else {
      c = 0;
    }
  }
}
