// The stage-select music: 24 bars in C major that end on G7 and so lead back into the first bar without a seam.
#include <cctype>
#include <sstream>
#include <string>

#include "assets/midi.h"

namespace music {

namespace {

constexpr int kEighth = kTicksPerQuarter / 2;
constexpr int kBar = 8 * kEighth;

// "C5", "Ab4", "F#3": note name, accidental, octave (C4 = 60).
int Key(const std::string& name) {
  static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  int k = base[std::toupper(name[0]) - 'A'];
  std::size_t i = 1;
  if (i < name.size() && name[i] == 'b') { --k; ++i; }
  if (i < name.size() && name[i] == '#') { ++k; ++i; }
  return k + 12 * (std::stoi(name.substr(i)) + 1);
}

// One bar per entry: "E5:2 G5:2 C6:3 B5:1", lengths in eighths, "r" a rest. Each bar must fill 8 eighths.
const char* const kMelody[24] = {
    "E5:2 G5:2 C6:3 B5:1", "A5:4 E5:2 C5:2", "F5:2 A5:2 C6:2 A5:2", "G5:6 r:2",
    "E5:2 G5:2 C6:3 D6:1", "E6:4 C6:2 A5:2", "D6:2 C6:1 B5:1 A5:2 B5:2", "C6:6 r:2",
    "A5:1 C6:1 A5:1 F5:1 A5:2 C6:2", "B5:1 D6:1 B5:1 G5:1 B5:2 D6:2", "E6:3 D6:1 B5:2 G5:2", "A5:4 C6:2 E6:2",
    "F6:3 E6:1 D6:2 A5:2", "B5:2 D6:2 G6:2 F6:2", "E6:3 D6:1 C6:2 G5:2", "C6:4 E5:1 G5:1 C6:2",
    "C6:4 A5:2 F5:2", "Ab5:4 F5:2 C5:2", "B5:4 G5:2 E5:2", "C6:4 A5:2 E5:2",
    "D6:2 F6:2 E6:2 D6:2", "B5:4 G5:2 B5:2", "A5:2 C6:2 B5:2 D6:2", "G5:2 F5:2 D5:2 B4:2",
};

// Two chords per bar (one per half bar): root note and the chord's tones above it.
struct Chord { const char* root; int third, fifth, seventh; };  // seventh 0: a plain triad
const Chord kC{"C3", 4, 7, 0}, kAm{"A2", 3, 7, 0}, kF{"F2", 4, 7, 0}, kG{"G2", 4, 7, 0}, kDm{"D3", 3, 7, 0},
    kEm{"E3", 3, 7, 0}, kFm{"F2", 3, 7, 0}, kG7{"G2", 4, 7, 10};
const Chord kHarmony[24][2] = {
    {kC, kC},   {kAm, kAm}, {kF, kF},   {kG, kG},   {kC, kC},   {kAm, kAm}, {kDm, kG}, {kC, kC},
    {kF, kF},   {kG, kG},   {kEm, kEm}, {kAm, kAm}, {kDm, kDm}, {kG, kG},   {kC, kC},  {kC, kC},
    {kF, kF},   {kFm, kFm}, {kEm, kEm}, {kAm, kAm}, {kDm, kDm}, {kG, kG},   {kF, kG},  {kG7, kG7},
};

// Chord tones voiced between G3 and F4 so the stabs stay under the melody.
std::vector<int> Voicing(const Chord& c) {
  std::vector<int> keys;
  const int root = Key(c.root);
  for (int interval : {0, c.third, c.fifth, c.seventh}) {
    if (interval == 0 && !keys.empty()) continue;
    int k = root + interval;
    while (k < 55) k += 12;
    while (k > 66) k -= 12;
    keys.push_back(k);
  }
  return keys;
}

}  // namespace

Song MakeSelectMusic() {
  Song song{132, 4, 24, {}};
  Track melody{"Melody", 0, 80, 88, 64, {}};
  Track echo{"Vibes", 1, 11, 70, 88, {}};
  Track chords{"Piano", 2, 4, 72, 44, {}};
  Track pad{"Pad", 3, 89, 52, 64, {}};
  Track bass{"Bass", 4, 33, 100, 64, {}};
  Track drums{"Drums", 9, 0, 96, 64, {}};

  for (int bar = 0; bar < 24; ++bar) {
    int t = bar * kBar;
    std::istringstream in(kMelody[bar]);
    std::string token;
    while (in >> token) {
      const auto colon = token.find(':');
      const int len = std::stoi(token.substr(colon + 1)) * kEighth;
      const std::string name = token.substr(0, colon);
      if (name != "r") {
        const int key = Key(name);
        // Accent the downbeats; leave a breath between notes.
        const int velocity = (t % kBar == 0) ? 104 : 92;
        melody.notes.push_back({t, len - 30, key, velocity});
        // From the second section on, vibes double the tune an octave down: the piece grows fuller.
        if (bar >= 8) echo.notes.push_back({t, len - 30, key - 12, bar >= 16 ? 62 : 52});
      }
      t += len;
    }
  }

  for (int bar = 0; bar < 24; ++bar) {
    for (int half = 0; half < 2; ++half) {
      const Chord& c = kHarmony[bar][half];
      const int start = bar * kBar + half * 4 * kEighth;
      const int root = Key(c.root);
      // Bass: root, octave, fifth, octave in eighths: a bouncing line.
      const int line[4] = {root, root + 12, root + c.fifth, root + 12};
      for (int i = 0; i < 4; ++i) bass.notes.push_back({start + i * kEighth, kEighth - 40, line[i], i == 0 ? 108 : 84});
      // Off-beat stabs on the piano; a pad holds the chord underneath.
      for (int beat = 0; beat < 2; ++beat)
        for (int k : Voicing(c)) chords.notes.push_back({start + beat * 2 * kEighth + kEighth, kEighth - 50, k, 70});
      for (int k : Voicing(c)) pad.notes.push_back({start, 4 * kEighth, k + 12, 46});
    }
    // Drums: kick on 1 and 3, snare on 2 and 4, hi-hat eighths, a crash at each section's start.
    const int b0 = bar * kBar;
    const bool fill = bar == 23 || bar == 15 || bar == 7;
    for (int e = 0; e < 8; ++e) {
      const int at = b0 + e * kEighth;
      if (e == 0 || e == 4 || (e == 5 && bar % 2 == 1)) drums.notes.push_back({at, kEighth, 36, e == 0 ? 110 : 96});
      if ((e == 2 || e == 6) && !(fill && e == 6)) drums.notes.push_back({at, kEighth, 38, 96});
      if (!(fill && e >= 6)) drums.notes.push_back({at, kEighth / 2, e == 7 && bar % 4 == 3 ? 46 : 42, e % 2 ? 60 : 78});
    }
    if (bar % 8 == 0) drums.notes.push_back({b0, kBar, 49, 100});
    if (fill) {
      // A tom run into the next section (and back into the first bar at the loop).
      const int toms[4] = {50, 47, 45, 41};
      for (int i = 0; i < 4; ++i) drums.notes.push_back({b0 + 6 * kEighth + i * kEighth / 2, kEighth / 2, toms[i], 90 + i * 6});
    }
  }
  song.tracks = {melody, echo, chords, pad, bass, drums};
  return song;
}

}  // namespace music
