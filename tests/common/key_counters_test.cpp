// Key hold counters: press, hold, release, and no overflow however long a key is held.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "common/key_counters.h"

// One update stands for one frame: a key's count is 1 in the frame of the press, 3 after three
// frames down, and 0 at the first update that finds the key up. A count of exactly 1 therefore
// marks a fresh press.
TEST(KeyHoldCounters, CountsFramesHeldAndResetsOnRelease) {
  KeyHoldCounters k{};
  std::uint8_t keys[kKeyCount] = {};
  keys[44] = 1;
  UpdateKeyHoldCounters(k, keys);
  EXPECT_EQ(k.count[44], 1);  // pressed in this frame
  UpdateKeyHoldCounters(k, keys);
  UpdateKeyHoldCounters(k, keys);
  EXPECT_EQ(k.count[44], 3);
  EXPECT_EQ(k.count[45], 0);
  keys[44] = 0;
  UpdateKeyHoldCounters(k, keys);
  EXPECT_EQ(k.count[44], 0);
  keys[44] = 1;
  UpdateKeyHoldCounters(k, keys);
  EXPECT_EQ(k.count[44], 1);  // a new press fires again
}

TEST(KeyHoldCounters, OnlyTheValueOneCountsAsDown) {
  KeyHoldCounters k{};
  std::uint8_t keys[kKeyCount] = {};
  keys[0] = 1;
  keys[255] = 1;
  keys[10] = 2;
  UpdateKeyHoldCounters(k, keys);
  EXPECT_EQ(k.count[0], 1);
  EXPECT_EQ(k.count[255], 1);
  EXPECT_EQ(k.count[10], 0);
}

TEST(KeyHoldCounters, SaturatesInsteadOfWrappingToAFreshPress) {
  KeyHoldCounters k{};
  std::uint8_t keys[kKeyCount] = {};
  keys[1] = 1;
  // Starting one below the maximum, the first update reaches 2147483647 and the next two must stay
  // there.
  k.count[1] = std::numeric_limits<std::int32_t>::max() - 1;
  UpdateKeyHoldCounters(k, keys);
  UpdateKeyHoldCounters(k, keys);
  UpdateKeyHoldCounters(k, keys);
  EXPECT_EQ(k.count[1], std::numeric_limits<std::int32_t>::max());
}
