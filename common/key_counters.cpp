// Key hold counters: the per-frame key state both programs act on.
#include "common/key_counters.h"

#include <cstdint>
#include <limits>

#include "platform/platform.h"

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

void UpdateKeyHoldCounters(KeyHoldCounters& counters) {
  std::uint8_t keys[kKeyCount] = {};
  ReadKeyboard(keys);
  UpdateKeyHoldCounters(counters, keys);
}
