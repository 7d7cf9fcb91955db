// Oscillators, envelopes and the WAV encoder behind the sound effects.
#include "assets/synth.h"

#include <algorithm>
#include <cmath>

namespace audio {

namespace {
// Turns voice descriptions into samples and samples into WAV bytes. AddVoice adds one voice at a
// time to a shared Buffer, running oscillator, low-pass filter and envelope for each sample.
// Finish then scales and fades the whole mix, so it belongs after the last voice, and EncodeWav
// writes the result as 16-bit data.
constexpr double kPi = 3.14159265358979323846;

// Band-limits the jump of a square or saw at phase 0 so high notes do not alias into harsh tones.
double PolyBlep(double t, double dt) {
  // Here t is the phase and dt its step per sample. The correction climbs from 0 to 1 just before
  // the wrap, jumps to -1 just after it and returns to 0, which cancels the wave's upward jump.
  if (t < dt) { t /= dt; return t + t - t * t - 1.0; }
  if (t > 1.0 - dt) { t = (t - 1.0) / dt; return t * t + t + t + 1.0; }
  return 0.0;
}

double Pulse(double phase, double duty, double dt) {
  double x = phase < duty ? 1.0 : -1.0;
  x += PolyBlep(phase, dt);
  // Measures phase from the falling edge, wrapped into 0..1: with duty 0.25, phase 0.1 becomes
  // 0.85. The correction is subtracted because this edge goes down.
  double falling = phase - duty;
  if (falling < 0) falling += 1.0;
  x -= PolyBlep(falling, dt);
  return x;
}

// Writes the low byte first whatever the machine's own byte order.
void PutLe(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
}  // namespace

double NoteHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

void AddVoice(Buffer& b, const Voice& v) {
  const int first = static_cast<int>(v.start * kSampleRate);
  const int count = static_cast<int>(v.length * kSampleRate);
  double phase = 0, lp = 0;
  unsigned rng = v.seed * 2654435761u + 12345u;
  double held = 0;
  int holdLeft = 0;
  // Coefficient of a one-pole low-pass; 1.0 lets the wave through unchanged.
  const double alpha = v.lowpass > 0 ? 1.0 - std::exp(-2 * kPi * v.lowpass / kSampleRate) : 1.0;
  for (int i = 0; i < count; ++i) {
    const int at = first + i;
    if (at < 0 || at >= static_cast<int>(b.s.size())) continue;
    const double t = static_cast<double>(i) / kSampleRate;
    const double u = static_cast<double>(i) / std::max(1, count - 1);
    // The glide is exponential, so pitch falls evenly to the ear: 1500 to 820 Hz passes about 1109
    // Hz halfway.
    double f = v.freqEnd > 0 ? v.freq * std::pow(v.freqEnd / v.freq, u) : v.freq;
    if (v.vibrato > 0 && t > 0.08) f *= std::pow(2.0, v.vibrato * std::sin(2 * kPi * 5.5 * t) / 12.0);
    // Phase is accumulated rather than computed from t, so a changing frequency causes no jumps in
    // the wave.
    phase += f / kSampleRate;
    phase -= std::floor(phase);
    double x = 0;
    switch (v.wave) {
      case Wave::Sine: x = std::sin(2 * kPi * phase); break;
      case Wave::Triangle: x = 4 * std::abs(phase - 0.5) - 1; break;
      case Wave::Square: x = 0.8 * Pulse(phase, 0.5, f / kSampleRate); break;
      case Wave::Pulse25: x = 0.8 * Pulse(phase, 0.25, f / kSampleRate); break;
      case Wave::Saw: x = 0.8 * (2 * phase - 1 - PolyBlep(phase, f / kSampleRate)); break;
      case Wave::Noise:
        // Sample-and-hold noise at the given frequency: low values rumble, high values hiss.
        if (--holdLeft <= 0) {
          rng = rng * 1664525u + 1013904223u;
          held = static_cast<double>(rng >> 8) / 8388608.0 - 1.0;
          holdLeft = std::max(1, static_cast<int>(kSampleRate / std::max(1.0, f)));
        }
        x = held;
        break;
    }
    lp += alpha * (x - lp);
    x = lp;
    double env;
    // A zero attack or decay skips its branch, so neither is ever a divisor of zero. The release
    // below multiplies whatever level this gives, even if the decay is still running.
    if (t < v.attack) env = t / v.attack;
    else if (t < v.attack + v.decay) env = 1.0 - (1.0 - v.sustain) * (t - v.attack) / v.decay;
    else env = v.sustain;
    const double tail = v.length - t;
    if (tail < v.release) env *= std::max(0.0, tail / v.release);
    b.s[at] += x * env * v.gain;
  }
}

void Finish(Buffer& b, double peak, double fadeSeconds) {
  double m = 0;
  for (double x : b.s) m = std::max(m, std::abs(x));
  // A silent buffer gets factor 0 instead of a division by zero.
  const double k = m > 0 ? peak / m : 0;
  const int n = static_cast<int>(b.s.size());
  const int fade = std::max(1, static_cast<int>(fadeSeconds * kSampleRate));
  for (int i = 0; i < n; ++i) {
    double g = k;
    if (i < fade) g *= static_cast<double>(i) / fade;
    if (n - 1 - i < fade) g *= static_cast<double>(n - 1 - i) / fade;
    b.s[i] *= g;
  }
}

std::vector<std::uint8_t> EncodeWav(const Buffer& b) {
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(b.s.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
  };
  tag("RIFF");
  // The RIFF size leaves out its own first 8 bytes, hence 36 rather than 44: 2205 samples give
  // 4410 data bytes and a size of 4446.
  PutLe(out, 36 + dataBytes, 4);
  tag("WAVE");
  tag("fmt ");
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, 1, 2);  // mono
  PutLe(out, kSampleRate, 4);
  PutLe(out, kSampleRate * 2, 4);
  PutLe(out, 2, 2);
  PutLe(out, 16, 2);
  tag("data");
  PutLe(out, dataBytes, 4);
  for (double x : b.s) {
    // Clamping first keeps the value within -32767..32767, so the narrowing to 16 bits cannot
    // wrap.
    const long v = std::lround(std::clamp(x, -1.0, 1.0) * 32767.0);
    PutLe(out, static_cast<std::uint32_t>(static_cast<std::int16_t>(v)) & 0xFFFFu, 2);
  }
  return out;
}

}  // namespace audio
