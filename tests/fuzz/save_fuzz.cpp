// libFuzzer target: any bytes as the save file, read at start-up, then one stage-select frame with every stage key down.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/binary_file.h"
#include "game/game.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/fuzz/scratch_folder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The save file lives in the working folder, so each run works in a private scratch folder.
  fuzz_scratch::MakeScratchFolder("save");
  if (PlatformInit() != 0) std::abort();
  fuzz_scratch::LeaveScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_scratch::EnterScratchFolder();
  if (!WriteBinaryFileAtomic(game::kSaveFileName, data, size)) std::abort();
  game::ResetGameState();
  HeadlessReset();
  game::ReadSaveFile();

  // The shell promises these bounds whatever the file holds: the select and the HUD index by them.
  const game::SaveData& save = game::g_save;
  if (save.shotsLeft < 0 || save.highScore < 0 || (save.controlMode != 0 && save.controlMode != 1)) std::abort();
  if (save.stagesUnlocked < 0 || save.stagesUnlocked > game::kBuiltInStages) std::abort();

  // A frame of the select with every stage key pressed: the highest unlocked stage starts.
  game::g_shell.scene = game::kSceneSelect;
  const int stageKeys[] = {Key::kA, Key::kB, Key::kC, Key::kD, Key::kE, Key::kF};
  for (int key : stageKeys) game::g_shell.input.keys.count[key] = 1;
  game::RunStageSelectScene();
  const int expected = save.stagesUnlocked == 0 ? game::kSceneSelect : -save.stagesUnlocked;
  if (game::g_shell.scene != expected) std::abort();
  // Two play frames of whatever stage started, with the paddle moved by the control mode read.
  for (int i = 0; i < 2; ++i) game::RunCurrentPlayScene();
  fuzz_scratch::LeaveScratchFolder();
  return 0;
}
