// The cost of recording one frame: the frame's input lines, its clock values and its state dump into
// memory with the trail of what changed, for the game (a stage with a few balls, and with every ball slot in
// play: the largest game dump) and the editor.
// A measuring tool, not a test: run it by hand.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "editor/editor.h"
#include "game/game.h"
#include "program/recorder.h"

namespace {

void RecordFrames(benchmark::State& state, DumpWriter writer, const char* program) {
  const std::string path = std::string("/tmp/nubera-recorder-bench.") + program + ".rec";
  if (!recording::Start(path.c_str(), program, 1, 0, writer)) {
    state.SkipWithError("cannot write the recording");
    return;
  }
  recording::EndFrame(0);
  recording::InputState in = recording::StartingInput();
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    // What a frame of play changes: the pointer, a key now and then, a ball, one clock read.
    in.mouseX = frame % 640;
    in.keys[Key::kZ] = (frame / 30) % 2;
    game::g_play.balls.slot[frame % 4].y = frame % 480;
    editor::g_editor.stage.cells[frame % kGridCells] = frame % 20;
    recording::Input(frame, in);
    recording::ClockRead(16 * frame);
    recording::EndFrame(frame);
  }
  recording::Finish();
  std::remove(path.c_str());
  std::remove((path + ".json").c_str());
  std::remove((path + ".trail").c_str());
}

void BM_RecordGameFrame(benchmark::State& state) {
  game::ResetGameState();
  const int balls = static_cast<int>(state.range(0));
  for (int i = 0; i < balls; ++i) {
    game::g_play.balls.slot[i].active = 1;
    game::g_play.balls.slot[i].x = 3 * i;
  }
  for (int i = 0; i < kGridCells; ++i) game::g_play.grid.cell[i] = i % 30;
  RecordFrames(state, game::WriteGameDump, "game");
}
BENCHMARK(BM_RecordGameFrame)->Arg(4)->Arg(game::kBallSlots)->Unit(benchmark::kMicrosecond);

void BM_RecordEditorFrame(benchmark::State& state) {
  editor::ResetEditorState();
  RecordFrames(state, editor::WriteEditorDump, "editor");
}
BENCHMARK(BM_RecordEditorFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
