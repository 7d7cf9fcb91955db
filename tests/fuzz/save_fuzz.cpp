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

namespace {

int g_startFolder = -1;
int g_scratchFolder = -1;

// The save file lives in the working folder, so each run works in a private scratch folder.
void EnterScratchFolder() {
  // In memory where the machine offers it: a file is written on every run.
  char folder[64];
  std::snprintf(folder, sizeof folder, "%s/nubera-fuzz-save-XXXXXX", access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
  if (mkdtemp(folder) == nullptr) std::abort();
  static std::string scratch = folder;
  std::atexit([] { std::filesystem::remove_all(scratch); });
  // libFuzzer keeps relative corpus and artifact paths: the scratch folder is entered only during a run.
  g_startFolder = open(".", O_RDONLY | O_DIRECTORY);
  g_scratchFolder = open(folder, O_RDONLY | O_DIRECTORY);
  if (g_startFolder < 0 || g_scratchFolder < 0 || fchdir(g_scratchFolder) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterScratchFolder();
  if (PlatformInit() != 0) std::abort();
  if (fchdir(g_startFolder) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (fchdir(g_scratchFolder) != 0) std::abort();
  if (!WriteBinaryFileAtomic(game::kSaveFileName, data, size)) std::abort();
  game::ResetGameState();
  HeadlessReset();
  game::ReadSaveFile();

  // The shell promises these bounds whatever the file holds: the select and the HUD index by them.
  const game::SaveData& save = game::g_save;
  if (save.shotsLeft < 0 || save.highScore < 0 || save.controlMode < 0) std::abort();
  if (save.stagesUnlocked < 0 || save.stagesUnlocked > game::kBuiltInStages) std::abort();

  // A frame of the select with every stage key pressed: the highest unlocked stage starts.
  game::g_shell.scene = game::kSceneSelect;
  const int stageKeys[] = {Key::kA, Key::kB, Key::kC, Key::kD, Key::kE, Key::kF};
  for (int key : stageKeys) game::g_shell.keys.count[key] = 1;
  game::RunStageSelectScene();
  const int expected = save.stagesUnlocked == 0 ? game::kSceneSelect : -save.stagesUnlocked;
  if (game::g_shell.scene != expected) std::abort();
  // Two play frames of whatever stage started, with the paddle moved by the control mode read.
  for (int i = 0; i < 2; ++i) game::RunCurrentPlayScene();
  if (fchdir(g_startFolder) != 0) std::abort();
  return 0;
}
