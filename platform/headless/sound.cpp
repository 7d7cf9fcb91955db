// Sounds and music of the headless backend: nothing is heard; plays are logged and waits move the clock by
// the length read from the file (WAV header, MIDI tempo map).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/asset_file.h"
#include "common/little_endian.h"
#include "platform/headless/headless_internal.h"

namespace headless_detail {
namespace {

constexpr int kMaxSounds = 256;
constexpr int kMaxMusic = 64;
// Handles of the two kinds lie apart so one is never taken for the other.
constexpr int kSoundHandleBase = 0x10000;
constexpr int kMusicHandleBase = 0x20000;
constexpr int kNameBytes = 256;

struct Clip {
  char name[kNameBytes];
  std::int64_t lengthMs;
};

struct SoundTable {
  Clip sound[kMaxSounds];
  int soundCount;
  Clip music[kMaxMusic];
  int musicCount;
};

SoundTable g_sounds;

// MIDI files are big-endian.
std::uint32_t Be32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}
std::uint32_t Be16(const std::uint8_t* p) { return (static_cast<std::uint32_t>(p[0]) << 8) | p[1]; }

void CopyName(char* dst, const char* path) {
  std::snprintf(dst, kNameBytes, "%s", AssetBaseName(path));
}

const Clip* SoundOf(int handle) {
  const int i = handle - kSoundHandleBase;
  if (i < 0 || i >= g_sounds.soundCount) return nullptr;
  return &g_sounds.sound[i];
}

const Clip* MusicOf(int handle) {
  const int i = handle - kMusicHandleBase;
  if (i < 0 || i >= g_sounds.musicCount) return nullptr;
  return &g_sounds.music[i];
}

// A MIDI variable-length number; false when it runs past the end or past four bytes.
bool ReadVarLen(const std::uint8_t* data, std::size_t end, std::size_t& pos, std::uint32_t& out) {
  out = 0;
  for (int i = 0; i < 4; ++i) {
    if (pos >= end) return false;
    const std::uint8_t b = data[pos++];
    out = (out << 7) | (b & 0x7F);
    if ((b & 0x80) == 0) return true;
  }
  return false;
}

struct TempoChange {
  std::uint64_t tick;
  std::uint32_t usPerQuarter;
};

// Ticks beyond this are taken as this: about 3 hours at the fastest tempo and resolution, and it keeps
// tick x tempo within 64 bits.
constexpr std::uint64_t kMaxTicks = 1ULL << 32;

}  // namespace

std::int64_t WavLengthMs(const std::uint8_t* data, std::size_t size) {
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return -1;
  std::size_t pos = 12;
  std::uint32_t sampleRate = 0, blockAlign = 0;
  bool haveFormat = false;
  while (pos + 8 <= size) {
    const std::uint8_t* chunk = data + pos;
    const std::uint32_t chunkSize = LoadLeU32(chunk + 4);
    const std::size_t bodyStart = pos + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (chunkSize < 16 || bodyStart + 16 > size) return -1;
      sampleRate = LoadLeU32(data + bodyStart + 4);
      blockAlign = LoadLeU16(data + bodyStart + 12);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat || sampleRate == 0 || blockAlign == 0) return -1;
      // A data chunk cut short by the end of the file plays only what is there.
      const std::uint64_t bytes = std::min<std::uint64_t>(chunkSize, size - bodyStart);
      const std::uint64_t frames = bytes / blockAlign;
      return static_cast<std::int64_t>(frames * 1000 / sampleRate);
    }
    // Chunks are padded to an even size.
    const std::uint64_t next = static_cast<std::uint64_t>(bodyStart) + chunkSize + (chunkSize & 1U);
    if (next > size) break;
    pos = static_cast<std::size_t>(next);
  }
  return -1;
}

std::int64_t MidiLengthMs(const std::uint8_t* data, std::size_t size) {
  if (size < 14 || std::memcmp(data, "MThd", 4) != 0) return -1;
  const std::uint32_t headerSize = Be32(data + 4);
  if (headerSize < 6 || 8 + static_cast<std::uint64_t>(headerSize) > size) return -1;
  const std::uint32_t tracks = Be16(data + 10);
  const std::uint32_t division = Be16(data + 12);
  if (division == 0) return -1;

  std::vector<TempoChange> tempos;
  std::uint64_t lastTick = 0;
  std::size_t pos = 8 + headerSize;
  for (std::uint32_t t = 0; t < tracks && pos + 8 <= size; ++t) {
    const std::uint32_t length = Be32(data + pos + 4);
    const bool isTrack = std::memcmp(data + pos, "MTrk", 4) == 0;
    std::size_t p = pos + 8;
    const std::size_t end = static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(p) + length, size));
    pos = end;
    if (!isTrack) {
      --t;  // an unknown chunk is skipped and does not count as a track
      continue;
    }
    std::uint64_t tick = 0;
    std::uint8_t status = 0;
    while (p < end) {
      std::uint32_t delta = 0;
      if (!ReadVarLen(data, end, p, delta)) break;
      tick = std::min<std::uint64_t>(tick + delta, kMaxTicks);
      if (p >= end) break;
      std::uint8_t b = data[p];
      if (b & 0x80) {
        ++p;
        if (b < 0xF0) status = b;  // running status holds for channel messages only
      } else {
        if (status == 0) break;
        b = status;
      }
      if (b == 0xFF) {
        if (p >= end) break;
        const std::uint8_t type = data[p++];
        std::uint32_t len = 0;
        if (!ReadVarLen(data, end, p, len) || len > end - p) break;
        if (type == 0x51 && len == 3) {
          const std::uint32_t tempo = (static_cast<std::uint32_t>(data[p]) << 16) |
                                      (static_cast<std::uint32_t>(data[p + 1]) << 8) | data[p + 2];
          if (tempo > 0) tempos.push_back({tick, tempo});
        }
        p += len;
        lastTick = std::max(lastTick, tick);
        if (type == 0x2F) break;
        continue;
      }
      if (b == 0xF0 || b == 0xF7) {
        std::uint32_t len = 0;
        if (!ReadVarLen(data, end, p, len) || len > end - p) break;
        p += len;
        lastTick = std::max(lastTick, tick);
        continue;
      }
      const std::uint8_t kind = b & 0xF0;
      const std::size_t dataBytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
      if (b >= 0xF0 || dataBytes > end - p) break;
      p += dataBytes;
      lastTick = std::max(lastTick, tick);
    }
  }

  if (division & 0x8000) {
    // SMPTE time: -frames per second in the high byte, ticks per frame in the low byte.
    const int fps = 256 - static_cast<int>(division >> 8);
    const std::uint32_t ticksPerFrame = division & 0xFF;
    if (fps <= 0 || ticksPerFrame == 0) return -1;
    return static_cast<std::int64_t>(lastTick * 1000 / (static_cast<std::uint64_t>(fps) * ticksPerFrame));
  }
  std::stable_sort(tempos.begin(), tempos.end(),
                   [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
  std::uint64_t us = 0;  // microseconds x division, divided once at the end
  std::uint64_t at = 0;
  std::uint32_t tempo = 500000;  // 120 beats a minute until the first tempo change
  for (const TempoChange& change : tempos) {
    if (change.tick >= lastTick) break;
    us += (change.tick - at) * tempo;
    at = change.tick;
    tempo = change.usPerQuarter;
  }
  us += (lastTick - at) * tempo;
  return static_cast<std::int64_t>(us / division / 1000);
}

void ReleaseSounds() {
  g_sounds.soundCount = 0;
  g_sounds.musicCount = 0;
}

}  // namespace headless_detail

using namespace headless_detail;

namespace {

// Reads the asset and measures it; -1 when it cannot be opened or is not of the kind.
std::int64_t MeasureAsset(const char* path, bool midi) {
  std::vector<std::uint8_t> bytes;
  if (path == nullptr || !ReadWholeAsset(path, bytes)) return -1;
  return midi ? MidiLengthMs(bytes.data(), bytes.size()) : WavLengthMs(bytes.data(), bytes.size());
}

}  // namespace

int LoadSound(const char* path, int, int) {
  if (g_sounds.soundCount >= kMaxSounds) return kInvalidHandle;
  const std::int64_t length = MeasureAsset(path, false);
  if (length < 0) return kInvalidHandle;
  Clip& clip = g_sounds.sound[g_sounds.soundCount];
  CopyName(clip.name, path);
  clip.lengthMs = length;
  return kSoundHandleBase + g_sounds.soundCount++;
}

int PlaySound(int handle, int mode, int) {
  const Clip* clip = SoundOf(handle);
  if (clip == nullptr) return -1;
  LogNamedEvent("sound", clip->name, mode, true);
  if (mode == 0) AddWaitMs(clip->lengthMs);
  return 0;
}

int StopSound(int handle) {
  const Clip* clip = SoundOf(handle);
  if (clip == nullptr) return -1;
  LogNamedEvent("stopsound", clip->name, 0, false);
  return 0;
}

int LoadMusic(const char* path) {
  if (g_sounds.musicCount >= kMaxMusic) return kInvalidHandle;
  const std::int64_t length = MeasureAsset(path, true);
  if (length < 0) return kInvalidHandle;
  Clip& clip = g_sounds.music[g_sounds.musicCount];
  CopyName(clip.name, path);
  clip.lengthMs = length;
  return kMusicHandleBase + g_sounds.musicCount++;
}

int PlayMusic(int handle, int mode) {
  const Clip* clip = MusicOf(handle);
  if (clip == nullptr) return -1;
  LogNamedEvent("music", clip->name, mode, true);
  if (mode == 0) AddWaitMs(clip->lengthMs);
  return 0;
}

int StopMusic(int handle) {
  const Clip* clip = MusicOf(handle);
  if (clip == nullptr) return -1;
  LogNamedEvent("stopmusic", clip->name, 0, false);
  return 0;
}

int PlayMusicFile(const char* path, int mode) {
  if (path == nullptr) return -1;
  const std::int64_t length = MeasureAsset(path, true);
  if (length < 0) return -1;
  LogNamedEvent("music", AssetBaseName(path), mode, true);
  if (mode == 0) AddWaitMs(length);
  return 0;
}
