// libFuzzer target: any bytes as an editor stage file, read by the game's name entry into the play grid, then played.
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/binary_file.h"
#include "common/stage_file.h"
#include "game/game.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/fuzz/scratch_folder.h"

namespace {


// The word of the file at index i as the game must see it: bytes past the end of a short file stay 0.
std::int32_t FileWord(const std::uint8_t* data, std::size_t size, int i) {
  std::uint32_t word = 0;
  for (int k = 0; k < 4; ++k) {
    const std::size_t at = static_cast<std::size_t>(4 * i + k);
    if (at < size) word |= static_cast<std::uint32_t>(data[at]) << (8 * k);
  }
  return static_cast<std::int32_t>(word);
}

// Balls over the whole field in every direction, so every cell's code meets a ball within a few frames.
void SpreadBalls() {
  for (int i = 0; i < game::kBallSlots; ++i) {
    game::Ball& b = game::g_play.balls.slot[i];
    b.active = 1;
    b.x = kCellPixels * (i % kGridColumns) + (i * 7) % 20;
    b.y = kCellPixels * ((i / kGridColumns) % (kGridRows - 2)) + (i * 11) % 20;
    b.h = i % 4;
    b.v = (i / 4) % 4;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_scratch::MakeScratchFolder("stage");
  if (mkdir(kStageFolder, 0755) != 0) std::abort();
  if (PlatformInit() != 0) std::abort();
  fuzz_scratch::LeaveScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_scratch::EnterScratchFolder();
  const std::string path = std::string(kStageFolder) + "/f.dat";
  if (!WriteBinaryFileAtomic(path.c_str(), data, size)) std::abort();
  game::ResetGameState();
  HeadlessReset();
  HeadlessQueueText("f");
  game::g_save.shotsLeft = 10;
  game::g_shell.scene = game::kSceneNameEntry;
  game::LoadEditorStage();

  if (game::g_shell.scene != game::kSceneEditorStage) std::abort();
  const EditorStageFile& stage = game::g_shell.stageFile;
  if (stage.ballSpeed < kStageSpeedMin || stage.ballSpeed > kStageSpeedMax) std::abort();
  if (stage.paddleIndex < kStagePaddleMin || stage.paddleIndex > kStagePaddleMax) std::abort();
  for (int column = 0; column < kGridColumns; ++column) {
    for (int row = 0; row < kGridRows; ++row) {
      if (game::g_play.grid.cell[GridIndex(column, row)] != FileWord(data, size, StageFileIndex(column, row)))
        std::abort();
    }
  }

  // Whatever codes the file holds are drawn and met by balls; none may index past a table.
  SpreadBalls();
  for (int i = 0; i < 3; ++i) game::RunCurrentPlayScene();
  fuzz_scratch::LeaveScratchFolder();
  return 0;
}
