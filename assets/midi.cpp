// Standard MIDI File encoding: delta times, running events sorted by time, end of track at the bar line.
#include "assets/midi.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace music {

namespace {

// Writes the low `bytes` bytes of v, most significant first, as chunk headers need: Be(out, 480,
// 2) appends 01 E0.
void Be(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Splits v into 7-bit groups, lowest first, then emits them reversed, with the top bit set on all
// but the last byte. 480 becomes 83 60; zero still gives one byte.
void VarLen(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // Five groups of 7 bits are enough for any 32-bit value.
  std::uint8_t buf[5];
  int n = 0;
  buf[n++] = v & 0x7F;
  while (v >>= 7) buf[n++] = static_cast<std::uint8_t>((v & 0x7F) | 0x80);
  while (n) out.push_back(buf[--n]);
}

struct Event {
  int tick;
  int order;  // note-offs before note-ons at the same tick, so repeated notes retrigger
  std::vector<std::uint8_t> bytes;
};

// Turns absolute ticks into the gaps between neighbouring events. No event may lie before tick 0
// or after endTick, or a gap would go negative and wrap to a huge unsigned delay.
std::vector<std::uint8_t> Chunk(const std::vector<Event>& events, int endTick) {
  std::vector<Event> sorted = events;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Event& a, const Event& b) { return std::tie(a.tick, a.order) < std::tie(b.tick, b.order); });
  std::vector<std::uint8_t> body;
  int now = 0;
  for (const Event& e : sorted) {
    VarLen(body, static_cast<std::uint32_t>(e.tick - now));
    now = e.tick;
    body.insert(body.end(), e.bytes.begin(), e.bytes.end());
  }
  // The end-of-track event waits out any silence after the last event, so the track keeps its full
  // length.
  VarLen(body, static_cast<std::uint32_t>(endTick - now));
  body.insert(body.end(), {0xFF, 0x2F, 0x00});
  std::vector<std::uint8_t> out = {'M', 'T', 'r', 'k'};
  // The length covers the body alone, end-of-track included, so the body has to be complete first.
  Be(out, static_cast<std::uint32_t>(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Event Meta(int tick, std::uint8_t type, const std::vector<std::uint8_t>& data) {
  Event e{tick, 0, {0xFF, type}};
  VarLen(e.bytes, static_cast<std::uint32_t>(data.size()));
  e.bytes.insert(e.bytes.end(), data.begin(), data.end());
  return e;
}

}  // namespace

std::vector<std::uint8_t> EncodeMidi(const Song& song) {
  const int end = song.EndTick();
  std::vector<std::uint8_t> out = {'M', 'T', 'h', 'd'};
  Be(out, 6, 4);
  Be(out, 1, 2);
  Be(out, static_cast<std::uint32_t>(song.tracks.size() + 1), 2);
  Be(out, kTicksPerQuarter, 2);

  // Microseconds per quarter note, rounded down: 132 beats give 454545, stored as 06 EF 91. The
  // tempo must be at least 4, since slower ones overflow the three bytes and zero divides by zero.
  const std::uint32_t usPerBeat = 60000000u / static_cast<std::uint32_t>(song.beatsPerMinute);
  std::vector<Event> tempo;
  const char* title = "Nubera Select";
  tempo.push_back(Meta(0, 0x03, std::vector<std::uint8_t>(title, title + std::strlen(title))));
  // The denominator is stored as a power of two, so 2 means quarter notes.
  tempo.push_back(Meta(0, 0x58, {static_cast<std::uint8_t>(song.beatsPerBar), 2, 24, 8}));
  tempo.push_back(Meta(0, 0x51, {static_cast<std::uint8_t>(usPerBeat >> 16), static_cast<std::uint8_t>(usPerBeat >> 8),
                                 static_cast<std::uint8_t>(usPerBeat)}));
  const std::vector<std::uint8_t> tempoChunk = Chunk(tempo, end);
  out.insert(out.end(), tempoChunk.begin(), tempoChunk.end());

  for (const Track& t : song.tracks) {
    std::vector<Event> ev;
    const auto ch = static_cast<std::uint8_t>(t.channel & 0x0F);
    ev.push_back(Meta(0, 0x03, std::vector<std::uint8_t>(t.name, t.name + std::strlen(t.name))));
    if (t.channel != 9) ev.push_back(Event{0, 1, {static_cast<std::uint8_t>(0xC0 | ch), static_cast<std::uint8_t>(t.program)}});
    ev.push_back(Event{0, 1, {static_cast<std::uint8_t>(0xB0 | ch), 7, static_cast<std::uint8_t>(t.volume)}});
    ev.push_back(Event{0, 1, {static_cast<std::uint8_t>(0xB0 | ch), 10, static_cast<std::uint8_t>(t.pan)}});
    for (const Note& n : t.notes) {
      // Cutting notes at the last bar line keeps Chunk's final gap from going negative.
      const int off = std::min(end, n.tick + n.length);
      // Each event carries its own status byte, so sorting can reorder them freely.
      ev.push_back(Event{n.tick, 3, {static_cast<std::uint8_t>(0x90 | ch), static_cast<std::uint8_t>(n.key), static_cast<std::uint8_t>(n.velocity)}});
      ev.push_back(Event{off, 2, {static_cast<std::uint8_t>(0x80 | ch), static_cast<std::uint8_t>(n.key), 0}});
    }
    const std::vector<std::uint8_t> chunk = Chunk(ev, end);
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  return out;
}

}  // namespace music
