// WAV and Standard MIDI files: lengths for the headless clock, and the loaders' playability check.
#include "common/sound_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/little_endian.h"

namespace {

// MIDI files are big-endian; WAV files are little-endian (common/little_endian.h).
std::uint32_t Be32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}
std::uint32_t Be16(const std::uint8_t* p) { return (static_cast<std::uint32_t>(p[0]) << 8) | p[1]; }

// What the WAV reader found.
struct WavFacts {
  bool format;                // a usable format chunk came before the data
  std::uint32_t sampleRate;
  std::uint32_t blockAlign;
  bool data;                  // a data chunk was found
  std::uint64_t claimedBytes;   // its size as its header gives it
  std::uint64_t presentBytes;   // what the file holds of it
};

// false when it is not a WAV file at all.
bool ReadWavFacts(const std::uint8_t* data, std::size_t size, WavFacts& f) {
  f = WavFacts{};
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return false;
  std::size_t pos = 12;
  while (pos + 8 <= size) {
    const std::uint8_t* chunk = data + pos;
    const std::uint32_t chunkSize = LoadLeU32(chunk + 4);
    const std::size_t bodyStart = pos + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (chunkSize < 16 || bodyStart + 16 > size) return false;
      f.sampleRate = LoadLeU32(data + bodyStart + 4);
      f.blockAlign = LoadLeU16(data + bodyStart + 12);
      f.format = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!f.format || f.sampleRate == 0 || f.blockAlign == 0) return false;
      f.data = true;
      f.claimedBytes = chunkSize;
      f.presentBytes = std::min<std::uint64_t>(chunkSize, size - bodyStart);
      return true;
    }
    // Chunks are padded to an even size.
    const std::uint64_t next = static_cast<std::uint64_t>(bodyStart) + chunkSize + (chunkSize & 1U);
    if (next > size) break;
    pos = static_cast<std::size_t>(next);
  }
  return false;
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
// tick x tempo within 64 bits. A track that reaches it has no length a player could wait for.
constexpr std::uint64_t kMaxTicks = 1ULL << 32;

// Reads the events of one track chunk [p, end). False when an event is cut off or malformed.
bool ReadTrack(const std::uint8_t* data, std::size_t p, std::size_t end, std::vector<TempoChange>& tempos,
               std::uint64_t& lastTick, MidiFacts& facts) {
  std::uint64_t tick = 0;
  std::uint8_t status = 0;
  while (p < end) {
    std::uint32_t delta = 0;
    if (!ReadVarLen(data, end, p, delta)) return false;
    tick = std::min<std::uint64_t>(tick + delta, kMaxTicks);
    if (tick >= kMaxTicks) facts.finite = false;
    if (p >= end) return false;
    std::uint8_t b = data[p];
    if (b & 0x80) {
      ++p;
      if (b < 0xF0) status = b;  // running status holds for channel messages only
    } else {
      if (status == 0) return false;
      b = status;
    }
    if (b == 0xFF) {
      if (p >= end) return false;
      const std::uint8_t type = data[p++];
      std::uint32_t len = 0;
      if (!ReadVarLen(data, end, p, len) || len > end - p) return false;
      if (type == 0x51 && len == 3) {
        const std::uint32_t tempo = (static_cast<std::uint32_t>(data[p]) << 16) |
                                    (static_cast<std::uint32_t>(data[p + 1]) << 8) | data[p + 2];
        if (tempo > 0) tempos.push_back({tick, tempo});
      }
      p += len;
      lastTick = std::max(lastTick, tick);
      if (type == 0x2F) return true;  // end of track: what follows in the chunk is not read
      continue;
    }
    if (b == 0xF0 || b == 0xF7) {
      std::uint32_t len = 0;
      if (!ReadVarLen(data, end, p, len) || len > end - p) return false;
      p += len;
      lastTick = std::max(lastTick, tick);
      continue;
    }
    const std::uint8_t kind = b & 0xF0;
    const std::size_t dataBytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
    if (b >= 0xF0 || dataBytes > end - p) return false;
    if (kind == 0x90 && data[p + 1] != 0) ++facts.notes;
    p += dataBytes;
    lastTick = std::max(lastTick, tick);
  }
  return true;
}

}  // namespace

std::int64_t WavLengthMs(const std::uint8_t* data, std::size_t size) {
  WavFacts f;
  if (!ReadWavFacts(data, size, f)) return -1;
  const std::uint64_t frames = f.presentBytes / f.blockAlign;
  return static_cast<std::int64_t>(frames * 1000 / f.sampleRate);
}

bool WavIsPlayable(const std::uint8_t* data, std::size_t size) {
  WavFacts f;
  if (!ReadWavFacts(data, size, f)) return false;
  return f.presentBytes == f.claimedBytes && f.presentBytes >= f.blockAlign;
}

MidiFacts ReadMidiFacts(const std::uint8_t* data, std::size_t size) {
  MidiFacts facts{false, 0, true, -1};
  if (size < 14 || std::memcmp(data, "MThd", 4) != 0) return facts;
  const std::uint32_t headerSize = Be32(data + 4);
  if (headerSize < 6 || 8 + static_cast<std::uint64_t>(headerSize) > size) return facts;
  const std::uint32_t tracks = Be16(data + 10);
  const std::uint32_t division = Be16(data + 12);
  if (division == 0) return facts;

  facts.complete = true;
  std::vector<TempoChange> tempos;
  std::uint64_t lastTick = 0;
  std::size_t pos = 8 + headerSize;
  std::uint32_t found = 0;
  while (found < tracks) {
    if (pos + 8 > size) break;
    const std::uint64_t length = Be32(data + pos + 4);
    const bool isTrack = std::memcmp(data + pos, "MTrk", 4) == 0;
    const std::size_t p = pos + 8;
    if (p + length > size) facts.complete = false;
    const std::size_t end = static_cast<std::size_t>(std::min<std::uint64_t>(p + length, size));
    pos = end;
    // An unknown chunk is skipped and does not count as a track.
    if (!isTrack) continue;
    ++found;
    if (!ReadTrack(data, p, end, tempos, lastTick, facts)) facts.complete = false;
  }
  if (found < tracks) facts.complete = false;

  if (division & 0x8000) {
    // SMPTE time: -frames per second in the high byte, ticks per frame in the low byte.
    const int fps = 256 - static_cast<int>(division >> 8);
    const std::uint32_t ticksPerFrame = division & 0xFF;
    if (fps <= 0 || ticksPerFrame == 0) {
      facts.complete = false;
      return facts;
    }
    facts.lengthMs = static_cast<std::int64_t>(lastTick * 1000 / (static_cast<std::uint64_t>(fps) * ticksPerFrame));
    return facts;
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
  facts.lengthMs = static_cast<std::int64_t>(us / division / 1000);
  return facts;
}

std::int64_t MidiLengthMs(const std::uint8_t* data, std::size_t size) { return ReadMidiFacts(data, size).lengthMs; }

bool MidiIsPlayable(const std::uint8_t* data, std::size_t size) {
  const MidiFacts f = ReadMidiFacts(data, size);
  return f.complete && f.notes > 0 && f.finite && f.lengthMs > 0;
}
