// A tiny deterministic synthesizer and the WAV writer for the game's sound effects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace audio {

inline constexpr int kSampleRate = 44100;

// Mono samples in -1..1, mixed additively.
struct Buffer {
  std::vector<double> s;
  explicit Buffer(double seconds) : s(static_cast<std::size_t>(seconds * kSampleRate + 0.5), 0.0) {}
  double Seconds() const { return static_cast<double>(s.size()) / kSampleRate; }
};

enum class Wave { Sine, Triangle, Square, Pulse25, Saw, Noise };

struct Voice {
  Wave wave = Wave::Sine;
  double start = 0;         // seconds
  double length = 0.1;      // seconds
  double freq = 440;        // Hz at the start
  double freqEnd = 0;       // Hz at the end (0: no glide)
  double gain = 0.5;
  double attack = 0.004;    // seconds
  double decay = 0.05;      // seconds to fall to sustain
  double sustain = 0.7;     // level
  double release = 0.03;    // seconds at the end of length
  double vibrato = 0;       // depth in semitones
  double lowpass = 0;       // cutoff Hz for noise and bright waves (0: none)
  unsigned seed = 1;        // noise seed: fixed, so every run gives the same bytes
};

void AddVoice(Buffer& b, const Voice& v);
// Frequency of a MIDI note number.
double NoteHz(int note);
// Scales the peak to the given level, fades both ends so playback never clicks, and ends exactly on zero.
void Finish(Buffer& b, double peak, double fadeSeconds);
// 16-bit PCM mono WAV at 44.1 kHz.
std::vector<std::uint8_t> EncodeWav(const Buffer& b);

// The game's sounds.
Buffer MakeBounceSound();
Buffer MakeBreakSound();
Buffer MakeStageStartSound();
Buffer MakeClearSound();
Buffer MakeTitleConfirmSound();
Buffer MakeStartupJingle();

}  // namespace audio
