// The heaviest game frame through the shared drawing layer: a 640 x 480 background (opaque), 361 tiles of
// 25 x 25 and 200 balls of 15 x 15 with transparency, the paddle and 12 HUD texts. The game needs at least
// 2,000 such frames a second on one core, game logic included. Pictures are synthetic PNGs written to a
// temp folder. Run: build/bin/nubera-render-bench (the "fps" counter is frames a second).
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/shared/shared.h"

namespace fs = std::filesystem;

namespace {

// Measures how fast the shared drawing layer works by timing whole frames, single parts of a frame
// and the layer's start-up. Load paints the pictures, writes them as PNGs, reads them back and
// keeps the handles in one static Assets that the drawing benchmarks share. DrawHeavyFrame and
// BM_Part then draw with those handles, under a brightness setting that outlasts the benchmark
// that made it. BM_SharedInit shuts the layer down and the static is never built again, so it has
// to stay registered after the benchmarks that draw.
struct Assets {
  int background = kInvalidHandle;
  int tiles[10] = {};
  int ball = kInvalidHandle;
  int paddle = kInvalidHandle;
  int ballX[200] = {};
  int ballY[200] = {};
  bool ok = false;
};

// argb holds w * h pixels as 0xAARRGGBB, row after row without gaps. The rows are copied one at a
// time because the surface's pitch is counted in bytes and may be larger than w * 4.
std::string SavePng(const fs::path& dir, const char* name, int w, int h, const std::vector<std::uint32_t>& argb) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < h; ++y) {
    std::memcpy(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch, &argb[static_cast<std::size_t>(y) * w],
                static_cast<std::size_t>(w) * 4);
  }
  const std::string path = (dir / name).string();
  IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  return path;
}

Assets& Load() {
  // The lambda runs on the first call only. A failed start is kept too: later calls get the same
  // Assets with ok still false and do not try again.
  static Assets a = [] {
    Assets r;
    char error[256] = "";
    if (!SharedInit(error, sizeof error)) {
      std::fprintf(stderr, "SharedInit: %s\n", error);
      return r;
    }
    SetFontThickness(9);
    const fs::path dir = fs::temp_directory_path() / ("nubera-render-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::uint32_t seed = 12345;
    // The fixed seed gives the same noise and ball positions in each run. The low 8 bits are
    // dropped because they repeat after short periods in such a generator.
    auto rnd = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return seed >> 8;
    };
    // Background: opaque noise over a gradient.
    std::vector<std::uint32_t> bg(640 * 480);
    // Red runs from 0 to 255 across and green from 0 to 255 down. Blue is noise from 1 to 127, its
    // lowest bit always set, so no pixel is pure black.
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        bg[static_cast<std::size_t>(y) * 640 + x] =
            0xFF000000u | ((x * 255 / 639) << 16) | ((y * 255 / 479) << 8) | (rnd() & 0x7F) | 1;
    r.background = LoadImage(SavePng(dir, "haikei.png", 640, 480, bg).c_str(), 0);
    // Tiles: a 10-cell sheet of 25 x 25; each tile has a black (transparent) frame and a few soft corner
    // pixels.
    std::vector<std::uint32_t> sheet(250 * 25);
    for (int k = 0; k < 10; ++k) {
      for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 25; ++x) {
          // Each tile has its own colour: k = 3 gives red 100 and green 155, with blue rising from
          // 60 by 4 a column.
          std::uint32_t p = 0xFF000000u | (static_cast<std::uint32_t>(40 + k * 20) << 16) |
                            (static_cast<std::uint32_t>(200 - k * 15) << 8) | static_cast<std::uint32_t>(60 + x * 4);
          if (x == 0 || y == 0 || x == 24 || y == 24) p = 0xFF000000u;
          if ((x == 1 || x == 23) && (y == 1 || y == 23)) p = (p & 0x00FFFFFFu) | 0x80000000u;
          sheet[static_cast<std::size_t>(y) * 250 + k * 25 + x] = p;
        }
      }
    }
    LoadImageSheet(SavePng(dir, "tiles.png", 250, 25, sheet).c_str(), 10, 10, 1, 25, 25, r.tiles, 0);
    // Ball: a 15 x 15 disc with an anti-aliased rim on black.
    std::vector<std::uint32_t> ball(15 * 15);
    for (int y = 0; y < 15; ++y) {
      for (int x = 0; x < 15; ++x) {
        const double d = std::hypot(x - 7.0, y - 7.0);
        // Full up to 6.5 pixels from the centre, nothing beyond 7.5 and a linear fall between. At
        // x = 0, y = 7 the distance is 7, so cover is 0.5 and alpha 128.
        const double cover = std::fmin(1.0, std::fmax(0.0, 7.5 - d));
        const auto alpha = static_cast<std::uint32_t>(cover * 255.0 + 0.5);
        ball[static_cast<std::size_t>(y) * 15 + x] = alpha == 0 ? 0xFF000000u : (alpha << 24) | 0x00F0E0D0u;
      }
    }
    r.ball = LoadImage(SavePng(dir, "ball.png", 15, 15, ball).c_str(), 0);
    std::vector<std::uint32_t> paddle(80 * 16, 0xFF30A0F0u);
    paddle[0] = paddle[79] = paddle[15 * 80] = paddle[15 * 80 + 79] = 0xFF000000u;
    r.paddle = LoadImage(SavePng(dir, "paddle.png", 80, 16, paddle).c_str(), 0);
    for (int i = 0; i < 200; ++i) {
      r.ballX[i] = static_cast<int>(rnd() % 450);
      r.ballY[i] = static_cast<int>(rnd() % 470);
    }
    fs::remove_all(dir);
    r.ok = r.background != kInvalidHandle && r.ball != kInvalidHandle && r.paddle != kInvalidHandle &&
           r.tiles[9] != kInvalidHandle;
    return r;
  }();
  return a;
}

void DrawHeavyFrame(const Assets& a, int frame, int brightness) {
  const Color blue = MakeColor(0, 0, 255);
  ClearScreen();
  SetDrawBrightness(brightness, brightness, brightness);
  DrawImage(0, 0, a.background, 0);
  // The step of 24 is one less than the tile's width, so neighbours overlap on their black frames
  // and 19 tiles span 457 pixels each way.
  for (int row = 0; row < 19; ++row) {
    for (int col = 0; col < 19; ++col) DrawImage(col * 24, row * 24, a.tiles[(row + col) % 10], 1);
  }
  for (int i = 0; i < 200; ++i) {
    // x runs from -5 to 444 and y from -5 to 474, so balls can hang over the left, top or bottom
    // edge. A ball with ballY 400 is at 5 in frame 30: 430 + 60 = 490, 490 % 480 - 5.
    DrawImage((a.ballX[i] + frame) % 450 - 5, (a.ballY[i] + frame * 3) % 480 - 5, a.ball, 1);
  }
  DrawImage(150 + frame % 200, 440, a.paddle, 1);
  DrawText(460, 20, "ステージ", blue, 0);
  DrawTextFormat(460, 40, blue, "%d", 6);
  DrawText(460, 70, "スコア", blue, 0);
  DrawTextFormat(460, 90, blue, "%d", 123450 + frame);
  DrawText(460, 120, "ハイスコア", blue, 0);
  DrawTextFormat(460, 140, blue, "%d", 987650);
  DrawText(460, 170, "残り弾数", blue, 0);
  DrawTextFormat(460, 190, blue, "%d", 200 - frame % 200);
  DrawText(460, 220, "ボール速度", blue, 0);
  DrawTextFormat(460, 240, blue, "%d", 4);
  DrawText(460, 400, "スペースキーで", blue, 0);
  DrawText(460, 420, "ステージ選択へ", blue, 0);
}

void BM_HeavyFrame(benchmark::State& state) {
  const Assets& a = Load();
  if (!a.ok) {
    state.SkipWithError("assets or font could not be loaded");
    return;
  }
  const int brightness = static_cast<int>(state.range(0));
  int frame = 0;
  for (auto _ : state) {
    DrawHeavyFrame(a, frame++, brightness);
    // Using a pixel and clobbering memory keep the compiler from treating the drawing as work
    // without effect.
    benchmark::DoNotOptimize(CanvasPixels()[1000]);
    benchmark::ClobberMemory();
  }
  // kIsRate divides the frame count by the measured seconds: 500 microseconds a frame shows as
  // 2,000.
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeavyFrame)->Arg(255)->Arg(128)->ArgName("brightness")->Unit(benchmark::kMicrosecond);

// The parts of the frame on their own, at full brightness.
void BM_Part(benchmark::State& state) {
  const Assets& a = Load();
  if (!a.ok) {
    state.SkipWithError("assets or font could not be loaded");
    return;
  }
  const int part = static_cast<int>(state.range(0));
  const Color blue = MakeColor(0, 0, 255);
  // Needed because BM_HeavyFrame leaves the brightness of its last run, 128, in the shared layer.
  SetDrawBrightness(255, 255, 255);
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    switch (part) {
      case 0:
        DrawImage(0, 0, a.background, 0);
        break;
      case 1:
        for (int i = 0; i < 361; ++i) DrawImage((i % 19) * 24, (i / 19) * 24, a.tiles[i % 10], 1);
        break;
      case 2:
        for (int i = 0; i < 200; ++i) DrawImage((a.ballX[i] + frame) % 450, a.ballY[i], a.ball, 1);
        break;
      default:
        for (int i = 0; i < 6; ++i) {
          DrawText(460, 20 + i * 40, "残り弾数", blue, 0);
          DrawTextFormat(460, 40 + i * 40, blue, "%d", 123450 + frame);
        }
        break;
    }
    benchmark::ClobberMemory();
  }
  static const char* const kNames[] = {"background", "361 tiles", "200 balls", "12 texts"};
  state.SetLabel(kNames[part < 3 ? part : 3]);
}
BENCHMARK(BM_Part)->DenseRange(0, 3)->ArgName("part")->Unit(benchmark::kMicrosecond);

// Start-up: opening the font and rasterizing the glyph set in both weights (what the game pays).
void BM_SharedInit(benchmark::State& state) {
  Load();
  // Load starts the layer on its first call, and the timed passes must begin with it shut down.
  SharedEnd();
  for (auto _ : state) {
    char error[256];
    SharedInit(error, sizeof error);
    if (state.range(0) != 0) SetFontThickness(9);
    // Shutting down is left out of the measured time.
    state.PauseTiming();
    SharedEnd();
    state.ResumeTiming();
  }
  state.SetLabel(state.range(0) != 0 ? "normal + bold (game)" : "normal only (editor)");
}
BENCHMARK(BM_SharedInit)->Arg(0)->Arg(1)->ArgName("bold")->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
