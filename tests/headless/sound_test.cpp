// Sounds and music on the headless backend: lengths read from WAV and MIDI files, logging, waits.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/sound_file.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_internal.h"
#include "platform/platform.h"
#include "tests/headless/test_files.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the n lowest bytes of v, lowest first, as RIFF numbers are stored: 16 in four bytes is
// 10 00 00 00. n must not exceed 4, because shifting a 32-bit value by 32 or more is undefined.
void PutLe(Bytes& b, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutBe(Bytes& b, std::uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutTag(Bytes& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

struct WavShape {
  std::uint32_t rate, channels, bits, frames;
  bool extraChunk;      // an odd-sized chunk (padded) between format and data
  std::uint32_t cutBytes;  // bytes of sample data missing at the end of the file
};

// A frame holds one sample for every channel, so 2 channels of 16 bits make a block of 4 bytes,
// and 100 frames make 400 bytes of data.
Bytes MakeWav(const WavShape& s) {
  const std::uint32_t block = s.channels * s.bits / 8;
  const std::uint32_t dataBytes = block * s.frames;
  Bytes b;
  PutTag(b, "RIFF");
  PutLe(b, 0, 4);  // the RIFF size is not relied upon
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  PutLe(b, 16, 4);
  PutLe(b, 1, 2);
  PutLe(b, s.channels, 2);
  PutLe(b, s.rate, 4);
  PutLe(b, s.rate * block, 4);
  PutLe(b, block, 2);
  PutLe(b, s.bits, 2);
  if (s.extraChunk) {
    // RIFF chunks start at even offsets, so a chunk of 3 bytes is followed by a pad byte that its
    // size does not count. A reader that steps ahead by 3 instead of 4 lands on the pad and misses
    // `data`.
    PutTag(b, "LIST");
    PutLe(b, 3, 4);
    b.insert(b.end(), {1, 2, 3, 0});
  }
  PutTag(b, "data");
  // The size announces the whole data even when cutBytes then shortens the file. cutBytes must not
  // exceed dataBytes, or the cut would eat into the header.
  PutLe(b, dataBytes, 4);
  b.resize(b.size() + dataBytes - s.cutBytes, 0x80);
  return b;
}

struct WavCase {
  WavShape shape;
  std::int64_t ms;
};

// Lengths are rounded down: 7999 frames at 8000 Hz are 999.875 ms and give 999, and a single frame
// gives 0. In the last case 44100 of 88200 bytes are missing, so 22050 frames remain and the
// length is 500 ms, not the 1000 ms that the chunk size announces.
const WavCase kWavCases[] = {
    {{44100, 1, 16, 44100, false, 0}, 1000},
    {{22050, 2, 8, 11025, false, 0}, 500},
    {{8000, 1, 8, 1, false, 0}, 0},
    {{8000, 1, 8, 7999, false, 0}, 999},
    {{48000, 2, 16, 72000, true, 0}, 1500},
    {{44100, 1, 16, 44100, false, 44100}, 500},
};

TEST(WavLength, FollowsFramesAndRate) {
  for (const WavCase& c : kWavCases) {
    const Bytes wav = MakeWav(c.shape);
    EXPECT_EQ(headless_detail::WavLengthMs(wav.data(), wav.size()), c.ms) << c.shape.rate << " " << c.shape.frames;
  }
}

TEST(WavLength, RefusesWhatIsNotAWav) {
  Bytes wav = MakeWav({44100, 1, 16, 100, false, 0});
  Bytes notRiff = wav;
  notRiff[0] = 'X';
  EXPECT_EQ(headless_detail::WavLengthMs(notRiff.data(), notRiff.size()), -1);
  // 11 bytes end inside the 12-byte RIFF and WAVE preamble; the 30 bytes below end inside the
  // format chunk, whose body runs from offset 20 to 35.
  EXPECT_EQ(headless_detail::WavLengthMs(wav.data(), 11), -1);
  EXPECT_EQ(headless_detail::WavLengthMs(wav.data(), 30), -1) << "format chunk cut short";
  Bytes noFormat;
  PutTag(noFormat, "RIFF");
  PutLe(noFormat, 0, 4);
  PutTag(noFormat, "WAVE");
  PutTag(noFormat, "data");
  PutLe(noFormat, 4, 4);
  PutLe(noFormat, 0, 4);
  EXPECT_EQ(headless_detail::WavLengthMs(noFormat.data(), noFormat.size()), -1);
}

// A track chunk of raw event bytes.
Bytes Track(const Bytes& events) {
  Bytes b;
  PutTag(b, "MTrk");
  PutBe(b, static_cast<std::uint32_t>(events.size()), 4);
  b.insert(b.end(), events.begin(), events.end());
  return b;
}

// The track count lands in bytes 10 and 11 of the 14-byte header, low byte last; the test of a
// missing track overwrites byte 11.
Bytes Midi(int format, std::uint16_t division, const std::vector<Bytes>& tracks) {
  Bytes b;
  PutTag(b, "MThd");
  PutBe(b, 6, 4);
  PutBe(b, static_cast<std::uint32_t>(format), 2);
  PutBe(b, static_cast<std::uint32_t>(tracks.size()), 2);
  PutBe(b, division, 2);
  for (const Bytes& t : tracks) {
    const Bytes chunk = Track(t);
    b.insert(b.end(), chunk.begin(), chunk.end());
  }
  return b;
}

const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};

Bytes Cat(std::vector<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

struct MidiCase {
  const char* what;
  Bytes file;
  std::int64_t ms;
};

std::vector<MidiCase> MidiCases() {
  // 960 ticks = 0x87 0x40 as a variable-length number; 480 = 0x83 0x60.
  const Bytes noteOnOff = {0x00, 0x90, 0x3C, 0x40, 0x87, 0x40, 0x80, 0x3C, 0x00};
  // The second and third events omit the status byte and reuse 0x90; velocity 0 makes them
  // note-offs. Two deltas of 480 ticks add up to 960.
  const Bytes runningStatus = {0x00, 0x90, 0x3C, 0x40, 0x83, 0x60, 0x3C, 0x00, 0x83, 0x60, 0x3E, 0x00};
  const Bytes tempoHalf = {0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90};             // 250000 us
  const Bytes tempoSlowAt480 = {0x83, 0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40};  // 1000000 us at 480
  const Bytes programAndSysex = {0x00, 0xC0, 0x05, 0x00, 0xF0, 0x02, 0x7E, 0xF7};
  // Without a tempo event a quarter note lasts 500000 us, so 960 ticks at 480 per quarter are 1000
  // ms. The change midway sits in another track and still applies: 500 ms for the first 480 ticks
  // plus 1000 ms for the next give 1500. Division 0xE728 is SMPTE time: its high byte is -25, for
  // 25 frames a second, and its low byte 40 ticks a frame, so a tick is 1 ms and the delta 0x93
  // 0x44 is 2500 ticks. The track cut short counts to its last complete event.
  return {
      {"notes at the default tempo", Midi(0, 480, {Cat({noteOnOff, kEnd})}), 1000},
      {"running status", Midi(0, 480, {Cat({runningStatus, kEnd})}), 1000},
      {"a faster tempo", Midi(0, 480, {Cat({tempoHalf, noteOnOff, kEnd})}), 500},
      {"a tempo change midway", Midi(1, 480, {Cat({tempoSlowAt480, kEnd}), Cat({noteOnOff, kEnd})}), 1500},
      {"one-byte messages and sysex", Midi(0, 480, {Cat({programAndSysex, noteOnOff, kEnd})}), 1000},
      {"end of track after the last note", Midi(0, 96, {Cat({{0x00, 0x90, 0x3C, 0x40, 0x60, 0xFF, 0x2F, 0x00}})}), 500},
      {"the longest track decides",
       Midi(1, 480, {Cat({noteOnOff, kEnd}), Cat({{0x83, 0x60, 0x90, 0x3C, 0x40, 0x87, 0x40, 0x80, 0x3C, 0x00}, kEnd})}),
       1500},
      {"SMPTE time", Midi(0, 0xE728, {Cat({{0x93, 0x44, 0x90, 0x3C, 0x40}, kEnd})}), 2500},
      {"a track cut short", Midi(0, 480, {Cat({noteOnOff, {0x83, 0x60, 0x90}})}), 1000},
  };
}

TEST(MidiLength, FollowsTheTempoMapToTheLastEvent) {
  for (const MidiCase& c : MidiCases()) EXPECT_EQ(headless_detail::MidiLengthMs(c.file.data(), c.file.size()), c.ms) << c.what;
}

TEST(MidiLength, RefusesWhatIsNotAMidiFile) {
  const Bytes wav = MakeWav({44100, 1, 16, 100, false, 0});
  EXPECT_EQ(headless_detail::MidiLengthMs(wav.data(), wav.size()), -1);
  Bytes zeroDivision = Midi(0, 0, {kEnd});
  EXPECT_EQ(headless_detail::MidiLengthMs(zeroDivision.data(), zeroDivision.size()), -1);
  EXPECT_EQ(headless_detail::MidiLengthMs(zeroDivision.data(), 10), -1);
}

// The loaders' check, shared with the SDL backend: what a synthesizer or mixer would choke on is refused.
TEST(Playable, TunesWithoutNotesCutShortOrEndlessAreRefused) {
  const Bytes note = {0x00, 0x90, 0x3C, 0x40, 0x83, 0x60, 0x80, 0x3C, 0x00};
  const Bytes good = Midi(1, 480, {Cat({note, kEnd}), Cat({note, kEnd})});
  Bytes lastChunkCut = good;
  lastChunkCut.resize(good.size() - 3);
  Bytes oneTrackMissing = Midi(1, 480, {Cat({note, kEnd})});
  oneTrackMissing[11] = 2;  // announces two tracks
  // Seventeen deltas of 0x0FFFFFFF ticks each: past the reader's ceiling of 2^32 ticks.
  Bytes longTrack = note;
  // The delta FF FF FF 7F is 268435455 ticks, the most that four bytes can hold, and FF 01 00 is
  // an empty text event. Seventeen of them make about 4.56 billion ticks, while 2^32 is about 4.29
  // billion.
  for (int i = 0; i < 17; ++i) longTrack.insert(longTrack.end(), {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x01, 0x00});
  const Bytes endless = Midi(0, 480, {Cat({longTrack, kEnd})});
  // Being playable asks for more than a length: the event cut inside its chunk is refused here,
  // while MidiLengthMs still measures such a track up to the cut. A note-on of velocity 0 is a
  // note-off, so it does not count as a note, and a real note needs time after it.
  const struct {
    const char* what;
    Bytes file;
    bool playable;
  } cases[] = {
      {"two tracks with notes", good, true},
      {"SMPTE time", Midi(0, 0xE728, {Cat({{0x00, 0x90, 0x3C, 0x40, 0x93, 0x44, 0x80, 0x3C, 0x00}, kEnd})}), true},
      {"only end of track", Midi(0, 480, {kEnd}), false},
      {"no tracks at all", Midi(0, 480, {}), false},
      {"notes of velocity 0 only", Midi(0, 480, {Cat({{0x00, 0x90, 0x3C, 0x00, 0x83, 0x60, 0x80, 0x3C, 0x00}, kEnd})}), false},
      {"a note at tick 0 and nothing after it", Midi(0, 480, {Cat({{0x00, 0x90, 0x3C, 0x40}, kEnd})}), false},
      {"the last chunk cut short", lastChunkCut, false},
      {"a track announced but missing", oneTrackMissing, false},
      {"an event cut inside its chunk", Midi(0, 480, {Cat({note, {0x83, 0x60, 0x90}})}), false},
      {"endless", endless, false},
      {"a WAV", MakeWav({44100, 1, 16, 100, false, 0}), false},
  };
  for (const auto& c : cases) EXPECT_EQ(MidiIsPlayable(c.file.data(), c.file.size()), c.playable) << c.what;
}

// One frame is enough even though its length rounds down to 0 ms, so the check cannot rest on
// WavLengthMs being positive. Two missing bytes already mean refusal, while WavLengthMs measures
// the data that is left.
TEST(Playable, SoundsCutShortOrEmptyAreRefused) {
  const struct {
    const char* what;
    WavShape shape;
    bool playable;
  } cases[] = {
      {"whole", {44100, 1, 16, 4410, false, 0}, true},
      {"with a padded chunk before the data", {48000, 2, 16, 100, true, 0}, true},
      {"one frame", {8000, 1, 8, 1, false, 0}, true},
      {"no frames", {8000, 1, 8, 0, false, 0}, false},
      {"data cut short", {44100, 1, 16, 4410, false, 2}, false},
  };
  for (const auto& c : cases) {
    const Bytes wav = MakeWav(c.shape);
    EXPECT_EQ(WavIsPlayable(wav.data(), wav.size()), c.playable) << c.what;
  }
  const Bytes midi = Midi(0, 480, {kEnd});
  EXPECT_FALSE(WavIsPlayable(midi.data(), midi.size()));
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessReset();
    folder_ = TestFolder();
  }
  void TearDown() override {
    PlatformEnd();
    HeadlessReset();
  }
  std::string folder_;
};

TEST_F(SoundTest, PlaysAreLoggedByFileNameAndWaitsMoveTheClock) {
  WriteFile(folder_ + "/koukaonn01.wav", MakeWav({22050, 1, 16, 11025, false, 0}));
  const int sound = LoadSound((folder_ + "/koukaonn01.wav").c_str(), 3, -1);
  ASSERT_NE(sound, kInvalidHandle);
  // 11025 frames at 22050 Hz last 500 ms. Mode 1 returns at once; mode 0 advances the clock by
  // exactly that length, which can be compared because the clock does not follow real time.
  EXPECT_EQ(PlaySound(sound, 1, 1), 0);
  EXPECT_EQ(GetTickMs(), 0) << "a background play does not wait";
  EXPECT_EQ(PlaySound(sound, 0, 1), 0);
  EXPECT_EQ(GetTickMs(), 500);
  EXPECT_EQ(StopSound(sound), 0);
  ASSERT_EQ(HeadlessEventCount(), 3);
  EXPECT_STREQ(HeadlessEvent(0), R"({"frame":0,"type":"sound","name":"koukaonn01.wav","mode":1})");
  EXPECT_STREQ(HeadlessEvent(1), R"({"frame":0,"type":"sound","name":"koukaonn01.wav","mode":0})");
  EXPECT_STREQ(HeadlessEvent(2), R"({"frame":0,"type":"stopsound","name":"koukaonn01.wav"})");
}

// The song's 960 ticks last 1000 ms at the default tempo. PlayMusicFile needs no handle and in
// mode 0 moves the clock by that length.
TEST_F(SoundTest, MusicIsLoggedAndModeZeroWaits) {
  const Bytes song = Midi(0, 480, {Cat({{0x00, 0x90, 0x3C, 0x40, 0x87, 0x40, 0x80, 0x3C, 0x00}, kEnd})});
  WriteFile(folder_ + "/onngaku01.mid", song);
  const int music = LoadMusic((folder_ + "/onngaku01.mid").c_str());
  ASSERT_NE(music, kInvalidHandle);
  EXPECT_EQ(PlayMusic(music, 3), 0);
  EXPECT_EQ(GetTickMs(), 0);
  EXPECT_EQ(StopMusic(music), 0);
  EXPECT_EQ(PlayMusicFile((folder_ + "/onngaku01.mid").c_str(), 0), 0);
  EXPECT_EQ(GetTickMs(), 1000);
  ASSERT_EQ(HeadlessEventCount(), 3);
  EXPECT_STREQ(HeadlessEvent(0), R"({"frame":0,"type":"music","name":"onngaku01.mid","mode":3})");
  EXPECT_STREQ(HeadlessEvent(1), R"({"frame":0,"type":"stopmusic","name":"onngaku01.mid"})");
  EXPECT_STREQ(HeadlessEvent(2), R"({"frame":0,"type":"music","name":"onngaku01.mid","mode":0})");
}

// A failed call must change neither the log nor the clock, so a mode 0 play on a bad handle takes
// no time. 12345 stands for a handle that no load returned.
TEST_F(SoundTest, MissingFilesGiveInvalidHandlesAndLogNothing) {
  EXPECT_EQ(LoadSound((folder_ + "/none.wav").c_str(), 3, -1), kInvalidHandle);
  EXPECT_EQ(LoadMusic((folder_ + "/none.mid").c_str()), kInvalidHandle);
  EXPECT_EQ(PlayMusicFile((folder_ + "/zettai.mid").c_str(), 0), -1);
  EXPECT_EQ(PlayMusicFile("zettai.mid", 0), -1);
  EXPECT_EQ(PlaySound(kInvalidHandle, 0, 1), -1);
  EXPECT_EQ(StopSound(kInvalidHandle), -1);
  EXPECT_EQ(PlayMusic(kInvalidHandle, 0), -1);
  EXPECT_EQ(StopMusic(kInvalidHandle), -1);
  EXPECT_EQ(PlaySound(12345, 0, 1), -1);
  EXPECT_EQ(HeadlessEventCount(), 0);
  EXPECT_EQ(GetTickMs(), 0);
}

// Both handles are valid, each for its own kind. If sounds and tunes were numbered separately, the
// first of each could share a value and the wrong call would succeed.
TEST_F(SoundTest, SoundAndMusicHandlesAreNotInterchangeable) {
  WriteFile(folder_ + "/a.wav", MakeWav({8000, 1, 8, 8000, false, 0}));
  // One note: a tune without any is refused as unplayable.
  WriteFile(folder_ + "/b.mid", Midi(0, 480, {Cat({{0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00}, kEnd})}));
  const int sound = LoadSound((folder_ + "/a.wav").c_str(), 3, -1);
  const int music = LoadMusic((folder_ + "/b.mid").c_str());
  ASSERT_NE(sound, kInvalidHandle);
  ASSERT_NE(music, kInvalidHandle);
  EXPECT_EQ(PlayMusic(sound, 0), -1);
  EXPECT_EQ(PlaySound(music, 0, 1), -1);
  EXPECT_EQ(LoadSound((folder_ + "/b.mid").c_str(), 3, -1), kInvalidHandle) << "not a WAV";
  EXPECT_EQ(HeadlessEventCount(), 0);
}

TEST_F(SoundTest, PlatformEndReleasesHandles) {
  WriteFile(folder_ + "/a.wav", MakeWav({8000, 1, 8, 8000, false, 0}));
  const int sound = LoadSound((folder_ + "/a.wav").c_str(), 3, -1);
  ASSERT_NE(sound, kInvalidHandle);
  // TearDown calls PlatformEnd again after this, so a second call must be tolerated.
  PlatformEnd();
  EXPECT_EQ(PlaySound(sound, 1, 1), -1);
}

}  // namespace
