// A Standard MIDI File writer and the stage-select music made with it.
#pragma once

#include <cstdint>
#include <vector>

namespace music {

inline constexpr int kTicksPerQuarter = 480;

struct Note {
  int tick;      // start
  int length;    // in ticks
  int key;       // MIDI note number
  int velocity;  // 1..127
};

struct Track {
  const char* name;
  int channel;  // 0..15; 9 is the drum channel
  int program;  // General MIDI program, 0-based; ignored on the drum channel
  int volume;   // controller 7
  int pan;      // controller 10
  std::vector<Note> notes;
};

struct Song {
  int beatsPerMinute;
  int beatsPerBar;
  int bars;
  std::vector<Track> tracks;
  int EndTick() const { return bars * beatsPerBar * kTicksPerQuarter; }
};

// Format 1: a tempo track, then one track per part; every track ends exactly at the song's last bar line.
std::vector<std::uint8_t> EncodeMidi(const Song& song);

Song MakeSelectMusic();

}  // namespace music
