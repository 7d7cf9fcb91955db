// Recipes of the game's sound effects: every sound is a few voices mixed, normalised and faded at both ends.
#include "assets/synth.h"

#include <algorithm>

namespace audio {

namespace {

// Peak levels. The bounce and the break pile up in play, up to three copies of each at once and often
// started together, so they are made quieter than the sounds that play alone; the mixer's headroom
// (platform/sdl/sdl_sound.cpp) is worked out from these figures.
constexpr double kBouncePeak = 0.35;
constexpr double kBreakPeak = 0.45;
constexpr double kJinglePeak = 0.7;
constexpr double kClearPeak = 0.72;

// A bell-like note: a triangle with a sine an octave up that dies away faster.
void Bell(Buffer& b, double start, double length, int note, double gain) {
  AddVoice(b, Voice{.wave = Wave::Triangle, .start = start, .length = length, .freq = NoteHz(note), .gain = gain,
                    .attack = 0.003, .decay = length * 0.6, .sustain = 0.35, .release = length * 0.35});
  AddVoice(b, Voice{.wave = Wave::Sine, .start = start, .length = length * 0.7, .freq = NoteHz(note + 12),
                    .gain = gain * 0.45, .attack = 0.002, .decay = length * 0.3, .sustain = 0.15, .release = length * 0.3});
}

// A bright chip-style lead note.
void Lead(Buffer& b, double start, double length, int note, double gain, double vibrato = 0) {
  AddVoice(b, Voice{.wave = Wave::Pulse25, .start = start, .length = length, .freq = NoteHz(note), .gain = gain,
                    .attack = 0.004, .decay = 0.06, .sustain = 0.65, .release = std::min(0.06, length * 0.4),
                    .vibrato = vibrato, .lowpass = 5000});
}

}  // namespace

Buffer MakeBounceSound() {
  // A short wooden "pok": falling pitch, almost no tail, so many per second never smear.
  Buffer b(0.05);
  AddVoice(b, Voice{.wave = Wave::Sine, .length = 0.05, .freq = 1500, .freqEnd = 820, .gain = 0.8,
                    .attack = 0.001, .decay = 0.035, .sustain = 0.1, .release = 0.012});
  AddVoice(b, Voice{.wave = Wave::Triangle, .length = 0.03, .freq = 750, .freqEnd = 500, .gain = 0.35,
                    .attack = 0.001, .decay = 0.02, .sustain = 0.1, .release = 0.008});
  AddVoice(b, Voice{.wave = Wave::Noise, .length = 0.008, .freq = 9000, .gain = 0.15, .attack = 0.0005,
                    .decay = 0.006, .sustain = 0.0, .release = 0.002, .lowpass = 6000, .seed = 7});
  Finish(b, kBouncePeak, 0.002);
  return b;
}

Buffer MakeBreakSound() {
  // Crunch: gritty noise grains over a falling square thud.
  Buffer b(0.15);
  AddVoice(b, Voice{.wave = Wave::Noise, .length = 0.15, .freq = 5000, .gain = 0.55, .attack = 0.001,
                    .decay = 0.09, .sustain = 0.1, .release = 0.05, .lowpass = 3500, .seed = 11});
  AddVoice(b, Voice{.wave = Wave::Noise, .length = 0.11, .freq = 900, .gain = 0.5, .attack = 0.001,
                    .decay = 0.06, .sustain = 0.2, .release = 0.04, .lowpass = 2500, .seed = 23});
  AddVoice(b, Voice{.wave = Wave::Square, .length = 0.12, .freq = 420, .freqEnd = 90, .gain = 0.35,
                    .attack = 0.001, .decay = 0.08, .sustain = 0.2, .release = 0.04, .lowpass = 2200});
  Finish(b, kBreakPeak, 0.004);
  return b;
}

Buffer MakeStageStartSound() {
  // "Ready, go": a quick rising arpeggio that lands on a held chord. Under a second: the game waits for it.
  Buffer b(0.8);
  const int run[] = {67, 72, 76, 79};
  for (int i = 0; i < 4; ++i) Lead(b, i * 0.07, 0.09, run[i], 0.35);
  Lead(b, 0.3, 0.48, 84, 0.35, 0.25);
  Bell(b, 0.3, 0.48, 76, 0.3);
  Bell(b, 0.3, 0.48, 79, 0.25);
  AddVoice(b, Voice{.wave = Wave::Triangle, .start = 0.3, .length = 0.48, .freq = NoteHz(48), .gain = 0.45,
                    .attack = 0.004, .decay = 0.2, .sustain = 0.5, .release = 0.15});
  Finish(b, kJinglePeak, 0.006);
  return b;
}

Buffer MakeClearSound() {
  // Fanfare: a triplet pickup, a held major chord with vibrato, and a sparkle on top.
  Buffer b(1.5);
  const int pickup[] = {67, 72, 76};
  for (int i = 0; i < 3; ++i) Lead(b, i * 0.11, 0.12, pickup[i], 0.3);
  Lead(b, 0.33, 0.2, 79, 0.3);
  Lead(b, 0.55, 0.9, 84, 0.32, 0.3);
  Bell(b, 0.55, 0.9, 76, 0.25);
  Bell(b, 0.55, 0.9, 79, 0.22);
  Bell(b, 0.55, 0.9, 72, 0.22);
  AddVoice(b, Voice{.wave = Wave::Triangle, .start = 0.0, .length = 0.5, .freq = NoteHz(43), .gain = 0.35,
                    .attack = 0.004, .decay = 0.1, .sustain = 0.6, .release = 0.1});
  AddVoice(b, Voice{.wave = Wave::Triangle, .start = 0.55, .length = 0.9, .freq = NoteHz(36), .gain = 0.5,
                    .attack = 0.004, .decay = 0.3, .sustain = 0.5, .release = 0.3});
  const int sparkle[] = {96, 100, 103, 108};
  for (int i = 0; i < 4; ++i) Bell(b, 0.62 + i * 0.06, 0.25, sparkle[i], 0.08);
  Finish(b, kClearPeak, 0.01);
  return b;
}

Buffer MakeTitleConfirmSound() {
  // A two-note chime, up a fifth: "OK!". The game waits for it, so it is short.
  Buffer b(0.5);
  Bell(b, 0.0, 0.14, 79, 0.45);
  Bell(b, 0.1, 0.38, 86, 0.5);
  Lead(b, 0.1, 0.2, 74, 0.12);
  Finish(b, kJinglePeak, 0.006);
  return b;
}

Buffer MakeStartupJingle() {
  // Two bars of a bright motif over bass and chords, ending on the tonic.
  Buffer b(2.0);
  const double e = 0.12;  // an eighth note at 250 beats a minute
  struct N { double at, len; int note; };
  const N melody[] = {{0, 1, 72}, {1, 1, 76}, {2, 1, 79}, {3, 1, 84}, {4, 2, 81}, {6, 1, 79},
                      {7, 1, 76}, {8, 1, 77}, {9, 1, 81}, {10, 2, 79}, {12, 1, 74}, {13, 3.2, 84}};
  for (const N& n : melody) Lead(b, n.at * e, n.len * e * 0.95, n.note, 0.3, n.len > 2 ? 0.3 : 0);
  for (const N& n : melody) Bell(b, n.at * e, n.len * e, n.note + 12, 0.07);
  const N bass[] = {{0, 2, 48}, {2, 2, 55}, {4, 2, 53}, {6, 2, 57}, {8, 2, 53}, {10, 2, 55}, {12, 1, 43}, {13, 3.2, 48}};
  for (const N& n : bass)
    AddVoice(b, Voice{.wave = Wave::Triangle, .start = n.at * e, .length = n.len * e * 0.9, .freq = NoteHz(n.note),
                      .gain = 0.45, .attack = 0.004, .decay = 0.1, .sustain = 0.6, .release = 0.04});
  // Soft chord pads: C, F, C, G, C.
  const int chords[5][3] = {{60, 64, 67}, {60, 65, 69}, {60, 64, 67}, {59, 62, 67}, {60, 64, 67}};
  const double at[5] = {0, 4, 8, 10, 13};
  const double len[5] = {4, 4, 2, 3, 3.2};
  for (int k = 0; k < 5; ++k)
    for (int note : chords[k]) Bell(b, at[k] * e, len[k] * e, note, 0.07);
  Finish(b, kJinglePeak, 0.012);
  return b;
}

}  // namespace audio
