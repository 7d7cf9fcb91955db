// nubera-pcm-level: the peak of a stretch of raw signed 16-bit little-endian PCM, and its samples at full scale.
// Usage: nubera-pcm-level FILE [FROM_BYTE [TO_BYTE]]   (SDL's disk audio driver writes such files)
// Prints "samples N clipped K peak P" on one line; exits 2 when the file cannot be read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: nubera-pcm-level FILE [FROM_BYTE [TO_BYTE]]\n");
    return 2;
  }
  std::FILE* f = std::fopen(argv[1], "rb");
  if (f == nullptr) {
    std::perror(argv[1]);
    return 2;
  }
  const long from = argc > 2 ? std::atol(argv[2]) : 0;
  const long to = argc > 3 ? std::atol(argv[3]) : -1;
  // Samples start on even bytes: a stretch that starts in the middle of one would read nonsense.
  if (from < 0 || from % 2 != 0 || std::fseek(f, from, SEEK_SET) != 0) {
    std::fprintf(stderr, "nubera-pcm-level: bad start %ld\n", from);
    std::fclose(f);
    return 2;
  }
  long samples = 0;
  long clipped = 0;
  int peak = 0;
  unsigned char b[2];
  for (long at = from; (to < 0 || at + 2 <= to) && std::fread(b, 1, 2, f) == 2; at += 2) {
    const int v = static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | (b[1] << 8)));
    const int magnitude = v < 0 ? -v : v;
    // The mixer clamps a sum that overflows to -32768 or 32767: either is a clipped sample.
    if (magnitude >= 32767) ++clipped;
    if (magnitude > peak) peak = magnitude;
    ++samples;
  }
  std::fclose(f);
  std::printf("samples %ld clipped %ld peak %d\n", samples, clipped, peak);
  return 0;
}
