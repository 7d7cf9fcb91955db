// Benchmark of ScalePicture for a full-screen window at 1920x1080 and 3840x2160: the whole picture scaled into
// the window's buffer, as every frame whose rows all changed (200 balls in play) is, at the largest whole scale
// (scaling=whole, the look before the picture filled the screen) and filling the screen (scaling=fit), the
// latter also with 16-byte vectors only and with the bars left as drawn (the game's frames after the first).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/sdl/sdl_internal.h"

namespace {

using namespace sdl_detail;

void ScaleFullScreen(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0));
  const int h = static_cast<int>(state.range(1));
  const int scaling = static_cast<int>(state.range(2));
  // 0: 16-byte vectors only; 1: 32-byte ones where the processor has them.
  const bool wide = state.range(3) != 0;
  AllowWideVectors(wide);
  // 1: the bars beside the picture left as the last whole redraw made them, as the game's frames do.
  const bool barsDrawn = state.range(4) != 0;
  std::vector<std::uint32_t> picture(kPixelCount);
  for (int i = 0; i < kPixelCount; ++i) picture[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFFu;
  std::vector<std::uint32_t> window(static_cast<std::size_t>(w) * h);
  const View view = PlaceView(w, h, scaling);
  for (auto _ : state) {
    // A new picture each frame, as the game's: nothing is left over from the last one.
    picture[static_cast<std::size_t>(state.iterations() % kPixelCount)] ^= 1;
    ScalePicture(window.data(), w, h, w, 0xFF000000u, picture.data(), view, 0, h, barsDrawn);
    benchmark::DoNotOptimize(window.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(scaling == kScalingWhole ? "whole"
                 : barsDrawn            ? "fit, bars left"
                 : wide                 ? "fit"
                                        : "fit, 16-byte vectors");
  AllowWideVectors(true);
}

BENCHMARK(ScaleFullScreen)
    ->Args({1920, 1080, kScalingWhole, 1, 0})
    ->Args({1920, 1080, kScalingFit, 1, 0})
    ->Args({1920, 1080, kScalingFit, 0, 0})
    ->Args({1920, 1080, kScalingFit, 1, 1})
    ->Args({3840, 2160, kScalingWhole, 1, 0})
    ->Args({3840, 2160, kScalingFit, 1, 0})
    ->Args({3840, 2160, kScalingFit, 0, 0})
    ->Args({3840, 2160, kScalingFit, 1, 1})
    // The fastest repetition: what the work costs when the other programs on a shared machine leave it alone.
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
