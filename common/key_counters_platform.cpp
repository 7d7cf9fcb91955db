// The frame loops' key step: the platform's keyboard table into the counters.
#include <cstdint>

#include "common/key_counters.h"
#include "platform/platform.h"

void UpdateKeyHoldCounters(KeyHoldCounters& counters) {
  std::uint8_t keys[kKeyCount] = {};
  ReadKeyboard(keys);
  UpdateKeyHoldCounters(counters, keys);
}
