// Benchmark of the heaviest play frame: 200 balls bouncing inside a field full of solid blocks, drawn.
// Also counts the heap allocations made while RunPlayFrame runs (tests/support/alloc_counter.h).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/game.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/support/alloc_counter.h"

namespace {

using game::g_assets;
using game::g_play;

constexpr std::int32_t kScene = game::kSceneLastStage;  // paddle 6, speed 4: the fastest stage
constexpr std::int32_t kPaddleIndex = 6;
constexpr std::int32_t kSpeed = 4;

long long g_allocations = 0;  // inside RunPlayFrame, since the last reset
game::PlayField g_start;  // the frame's starting state, restored before every frame
bool g_ready = false;
int g_soundsPerFrame = 0;  // measured once: the event log keeps only a run's first events
int g_ballsAfterFrame = 0;
int g_firstFrameAllocations = 0;  // the very first frame, before any warm-up
int g_hookSeesAllocations = 0;  // 1 once a known allocation has been counted: a zero below then means something

void CheckHook() {
  StartCountingAllocations();
  char* volatile probe = new char[64];
  const long long counted = StopCountingAllocations();
  delete[] probe;
  g_hookSeesAllocations = counted == 1 ? 1 : 0;
}

void LoadPlayAssets() {
  g_assets.stageBackground[5] = LoadImage("イメージパック\\senntou06.png", 0);
  LoadImageSheet("イメージパック\\burokku01.png", kTileSheetCells, 10, 10, 25, 25, g_assets.tileSheet, 0);
  LoadImageSheet("イメージパック\\zibunn.png", 8, 1, 8, 100, 25, g_assets.paddleSheet, 0);
  LoadImageSheet("イメージパック\\kuria.png", 2, 1, 2, 640, 200, g_assets.endPictures, 0);
  g_assets.bounceSound = LoadSound("イメージパック\\koukaonn01.wav", 3, -1);
  g_assets.breakSound = LoadSound("イメージパック\\koukaonn04.wav", 3, -1);
  g_assets.clearSound = LoadSound("イメージパック\\koukaonn05.wav", 3, -1);
  g_assets.blue = MakeColor(0, 0, 255);
}

// Solid blocks 13..19 in every cell but one hard block, which keeps the stage from counting as cleared.
// Each of the 200 balls, moving in every direction, ends its move on a cell corner (25u, 25t), where it
// lies in three solid faces at once: three bounces, sounds and random draws per ball in every frame.
void BuildStartState() {
  for (int i = 0; i < kGridCells; ++i) g_play.grid.cell[i] = 13 + i % 7;
  g_play.grid.cell[GridIndex(18, 0)] = 24;
  constexpr std::int32_t kMove[4] = {kSpeed, kSpeed + 1, -kSpeed, -(kSpeed + 1)};
  for (int i = 0; i < game::kBallSlots; ++i) {
    game::Ball& b = g_play.balls.slot[i];
    b.active = 1;
    b.h = i % 4;
    b.v = (i / 4) % 4;
    b.x = kCellPixels * (2 + i % 15) - kMove[b.h];
    b.y = kCellPixels * (2 + i / 15) - kMove[b.v];
  }
  g_start = g_play;
}

void RunOneFrame() {
  std::memcpy(&g_play, &g_start, sizeof g_play);
  ClearScreen();
  StartCountingAllocations();
  game::RunPlayFrame(g_assets.stageBackground[5], kPaddleIndex, kSpeed);
  g_allocations += StopCountingAllocations();
  FlipScreen();
}

bool SetUpOnce() {
  if (g_ready) return true;
  if (PlatformInit() != 0) return false;
  game::ResetGameState();
  HeadlessReset();
  LoadPlayAssets();
  if (g_assets.bounceSound == kInvalidHandle || g_assets.tileSheet[13] == kInvalidHandle) return false;
  game::g_shell.scene = kScene;
  game::g_shell.fade = 300;
  game::g_save.shotsLeft = 10;
  game::g_save.stagesUnlocked = 6;
  game::g_save.controlMode = 1;
  BuildStartState();
  g_ready = true;
  CheckHook();
  // Warm-up: the text layer makes each glyph the first time it is drawn.
  g_allocations = 0;
  RunOneFrame();
  g_firstFrameAllocations = static_cast<int>(g_allocations);
  for (int i = 0; i < 2; ++i) RunOneFrame();
  const int eventsBefore = HeadlessEventCount();
  RunOneFrame();
  g_soundsPerFrame = HeadlessEventCount() - eventsBefore;
  for (const game::Ball& b : g_play.balls.slot) g_ballsAfterFrame += b.active;
  return true;
}

void BM_HeaviestPlayFrame(benchmark::State& state) {
  if (!SetUpOnce()) {
    state.SkipWithError("platform or assets missing: run from the build's run folder");
    return;
  }
  g_allocations = 0;
  for (auto _ : state) RunOneFrame();

  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["allocs_per_frame"] =
      static_cast<double>(g_allocations) / static_cast<double>(state.iterations());
  state.counters["allocs_total"] = static_cast<double>(g_allocations);
  state.counters["allocs_first_frame"] = g_firstFrameAllocations;
  state.counters["hook_works"] = g_hookSeesAllocations;
  state.counters["sounds_per_frame"] = g_soundsPerFrame;
  state.counters["balls_after_frame"] = g_ballsAfterFrame;
}
BENCHMARK(BM_HeaviestPlayFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The assets are generated into the build's ready working folder.
  if (access("イメージパック", F_OK) != 0 && chdir(NUBERA_RUN_DIR) != 0) {
    std::fprintf(stderr, "cannot enter %s\n", NUBERA_RUN_DIR);
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
