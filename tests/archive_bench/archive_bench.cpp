// Unpacking every generated asset as the archive stores it, against memcpy of the same unpacked bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "common/archive.h"

namespace {

// Measures how fast the generated assets unpack, with a plain memory copy of the same number of
// bytes as the yardstick. Assets packs the files once and keeps the streams in memory; both
// benchmarks size their buffers through TotalBytes before their timed loops, so neither reading
// nor packing is timed.
struct Packed {
  std::vector<std::uint8_t> stream;
  std::size_t size;
};

std::vector<Packed>& Assets() {
  // A local static: the files are read and packed at the first call, and later calls return the
  // same list.
  static std::vector<Packed> assets = [] {
    std::vector<Packed> out;
    for (const auto& e : std::filesystem::directory_iterator(std::string(NUBERA_RUN_DIR) + "/イメージパック")) {
      std::ifstream in(e.path(), std::ios::binary);
      const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      out.push_back({PackArchiveStream(bytes.data(), bytes.size()), bytes.size()});
    }
    return out;
  }();
  return assets;
}

std::size_t TotalBytes() {
  std::size_t total = 0;
  for (const Packed& p : Assets()) total += p.size;
  return total;
}

void BM_Unpack(benchmark::State& state) {
  std::vector<std::uint8_t> out(TotalBytes());
  for (auto _ : state) {
    std::size_t at = 0;
    for (const Packed& p : Assets()) {
      if (!UnpackArchiveStream(p.stream.data() + kPackedStreamHeaderBytes, p.stream.size() - kPackedStreamHeaderBytes,
                               p.stream[8], out.data() + at, p.size)) {
        // After SkipWithError the benchmark has to leave the loop itself.
        state.SkipWithError("unpack failed");
        return;
      }
      // The assets land one after another, so a full round fills `out` exactly.
      at += p.size;
    }
    benchmark::DoNotOptimize(out.data());
  }
  // Counts unpacked bytes, as BM_Memcpy does, so the two rates compare directly.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TotalBytes()));
}
BENCHMARK(BM_Unpack);

void BM_Memcpy(benchmark::State& state) {
  std::vector<std::uint8_t> from(TotalBytes(), 1), to(TotalBytes());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TotalBytes()));
}
BENCHMARK(BM_Memcpy);

}  // namespace

BENCHMARK_MAIN();
