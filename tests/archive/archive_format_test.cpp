// Archive format: name packing, the packed-stream codec and what the reader refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "common/archive.h"

namespace {

// Checks the archive code byte by byte: short code sequences with known output, sequences the
// unpacker must refuse, and packed data that must come back unchanged. Round trips run from
// PackArchiveStream through Unpack, which takes the unpacked size from bytes 0 to 3 (lowest
// first), the escape from byte 8 and the codes from byte 9 on, so it needs at least nine bytes.
// The hand-written cases have no such header and give codes, escape and output size straight to
// UnpackArchiveStream.
std::vector<std::uint8_t> Unpack(const std::vector<std::uint8_t>& stream) {
  const std::uint32_t size = stream[0] | (stream[1] << 8) | (stream[2] << 16) | (static_cast<std::uint32_t>(stream[3]) << 24);
  std::vector<std::uint8_t> out(size);
  EXPECT_TRUE(UnpackArchiveStream(stream.data() + 9, stream.size() - 9, stream[8], out.data(), out.size()));
  return out;
}

}  // namespace

// The result counts 4-byte units, not bytes, and is -1 when the buffer is too small. Eight letters
// fill two units and leave no room for the zero, so they need a third.
TEST(ArchiveName, PacksToWholeUnitsWithAtLeastOneZero) {
  std::uint8_t out[64];
  EXPECT_EQ(PackArchiveName("abcd", 4, out, sizeof out), 2);  // 4 bytes -> 8
  EXPECT_EQ(std::memcmp(out, "ABCD\0\0\0\0", 8), 0);
  EXPECT_EQ(PackArchiveName("abc", 3, out, sizeof out), 1);  // 3 bytes -> 4
  EXPECT_EQ(std::memcmp(out, "ABC\0", 4), 0);
  EXPECT_EQ(PackArchiveName("", 0, out, sizeof out), 1);
  EXPECT_EQ(PackArchiveName("abcdefgh", 8, out, 8), -1);  // needs 12
}

TEST(ArchiveName, FoldsOnlyAToZAndKeepsDoubleByteCharacters) {
  // 0x82 0x61 is a double-byte character whose trail byte is 'a': it must stay as it is.
  const char name[] = {'x', static_cast<char>(0x82), 'a', '_', '[', 'z'};
  std::uint8_t out[16];
  ASSERT_EQ(PackArchiveName(name, sizeof name, out, sizeof out), 2);
  const std::uint8_t want[] = {'X', 0x82, 'a', '_', '[', 'Z', 0, 0};
  EXPECT_EQ(std::memcmp(out, want, sizeof want), 0);
  // The sum is taken over the folded bytes: 88 + 130 + 97 + 95 + 91 + 90 = 591; the two padding
  // zeros add nothing.
  EXPECT_EQ(ArchiveNameCheckSum(out, 2), ('X' + 0x82 + 'a' + '_' + '[' + 'Z') & 0xFFFF);
}

TEST(PackedStream, EscapeByteFollowedByItselfIsOneLiteral) {
  const std::uint8_t codes[] = {0x41, 0xFE, 0xFE, 0x42};
  std::uint8_t out[3];
  ASSERT_TRUE(UnpackArchiveStream(codes, sizeof codes, 0xFE, out, sizeof out));
  const std::uint8_t want[] = {0x41, 0xFE, 0x42};
  EXPECT_EQ(std::memcmp(out, want, 3), 0);
}

TEST(PackedStream, OverlappingReferenceRepeatsAPattern) {
  // Length 6 (c >> 3 == 2), one distance byte (c & 3 == 0), distance 2 (stored 1); escape 0xFF.
  const std::uint8_t codes[] = {0x61, 0x62, 0xFF, 2 << 3, 0x01};
  std::uint8_t out[8];
  // After the literals "ab", six bytes are copied from two back, so from the third on the copy
  // reads bytes it has just written itself: it has to go forward one byte at a time.
  ASSERT_TRUE(UnpackArchiveStream(codes, sizeof codes, 0xFF, out, sizeof out));
  EXPECT_EQ(std::memcmp(out, "abababab", 8), 0);
}

// The escape followed by itself already means a literal, so reference codes from the escape's
// value up are stored one higher to keep that pair free.
TEST(PackedStream, CodeAboveTheEscapeIsShiftedDown) {
  // Escape 0x05: a code byte 0x11 means 0x10 (length 2 + 4 = 6, one distance byte).
  const std::uint8_t codes[] = {'a', 'b', 0x05, 0x11, 0x01};
  std::uint8_t out[8];
  ASSERT_TRUE(UnpackArchiveStream(codes, sizeof codes, 0x05, out, sizeof out));
  EXPECT_EQ(std::memcmp(out, "abababab", 8), 0);
}

TEST(PackedStream, RefusesInconsistentStreams) {
  std::uint8_t out[16];
  // outSize is the claimed unpacked size and stays within the 16 bytes of `out`. The first case
  // has written one byte when it asks for distance 6 (stored 5).
  struct Case {
    const char* what;
    std::vector<std::uint8_t> codes;
    std::size_t outSize;
  } cases[] = {
      {"reference before the start", {0x61, 0xFF, 2 << 3, 0x05}, 8},
      {"codes cut inside a reference", {0x61, 0x62, 0xFF, 2 << 3}, 8},
      {"escape as the last byte", {0x61, 0xFF}, 2},
      {"more output than claimed", {0x61, 0x62, 0x63}, 2},
      {"less output than claimed", {0x61}, 2},
      {"width code 3", {0x61, 0x62, 0xFF, 3, 0, 0, 0, 0}, 8},
      {"extra length byte missing", {0x61, 0xFF, 4}, 16},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(UnpackArchiveStream(c.codes.data(), c.codes.size(), 0xFF, out, c.outSize)) << c.what;
  }
}

TEST(PackedStream, RoundTripsAcrossTheDistanceRanges) {
  // A fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  auto noise = [&](std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (auto& b : v) b = static_cast<std::uint8_t>(rng());
    return v;
  };
  std::vector<std::vector<std::uint8_t>> inputs;
  inputs.push_back({});
  inputs.push_back({0x00});
  // A block repeated after gaps needing one, two and three distance bytes.
  for (std::size_t gap : {100u, 300u, 70000u}) {
    std::vector<std::uint8_t> block = noise(5000);
    std::vector<std::uint8_t> v = block;
    // With the gap of 70000 the second block starts 75000 bytes after the first, further than two
    // distance bytes (65536 values) can tell apart.
    const std::vector<std::uint8_t> filler = noise(gap);
    v.insert(v.end(), filler.begin(), filler.end());
    v.insert(v.end(), block.begin(), block.end());
    inputs.push_back(v);
  }
  inputs.push_back(std::vector<std::uint8_t>(20000, 0xAB));  // long runs: lengths up to 8195
  for (const auto& in : inputs) {
    const std::vector<std::uint8_t> stream = PackArchiveStream(in.data(), in.size());
    EXPECT_EQ(Unpack(stream), in) << "size " << in.size();
  }
  // Repetition must actually be found.
  const std::vector<std::uint8_t> runs(20000, 0xAB);
  // At up to 8195 bytes a reference, 20000 bytes need only three, so 40 bytes are ample even with
  // the 9-byte header.
  EXPECT_LT(PackArchiveStream(runs.data(), runs.size()).size(), 40u);
}

TEST(PackedStream, EveryByteValueAsEscapeSurvives) {
  std::vector<std::uint8_t> all;
  for (int round = 0; round < 3; ++round) {
    for (int v = 0; v < 256; ++v) all.push_back(static_cast<std::uint8_t>(v));
  }
  // The first 256 bytes hold no repeat, so whichever escape the packer picks must also occur as a
  // literal and be doubled.
  const std::vector<std::uint8_t> stream = PackArchiveStream(all.data(), all.size());
  EXPECT_EQ(Unpack(stream), all);
}
