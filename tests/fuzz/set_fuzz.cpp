// libFuzzer target: any bytes as a stage set file (listed by the game and, when trusted, played) and as the
// sets' progress file; what either reader takes must write back to the same bytes (a version 1 progress file to
// version 2 bytes that read back the same).
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/binary_file.h"
#include "common/stage_set.h"
#include "game/game.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/fuzz/scratch_folder.h"

namespace {

StageSet g_set;
std::uint8_t g_again[kSetFileMaxBytes];
std::vector<std::uint8_t> g_sealed;
std::uint8_t g_progressAgain[game::kSetProgressMaxBytes];

game::SetProgress g_progressReread;

// A version 2 file writes back byte for byte; a version 1 file is written as version 2 that reads back the same.
void CheckProgress(const std::uint8_t* data, std::size_t size) {
  game::SetProgress progress{};
  if (!game::DecodeSetProgress(data, size, progress)) return;
  const std::size_t written = game::EncodeSetProgress(progress, g_progressAgain, sizeof g_progressAgain);
  if (written != 16 + static_cast<std::size_t>(progress.count) * game::kSetProgressEntryBytes + 4) std::abort();
  if (data[8] == game::kSetProgressVersion) {
    if (written != size || std::memcmp(g_progressAgain, data, size) != 0) std::abort();
    return;
  }
  g_progressReread = game::SetProgress{};
  if (!game::DecodeSetProgress(g_progressAgain, written, g_progressReread)) std::abort();
  if (g_progressReread.count != progress.count) std::abort();
  for (int i = 0; i < progress.count; ++i) {
    const game::SetProgressEntry& a = progress.entries[i];
    const game::SetProgressEntry& b = g_progressReread.entries[i];
    if (std::strcmp(a.name, b.name) != 0 || a.cleared != b.cleared || a.best != b.best ||
        a.resumeScore != b.resumeScore || a.resumeScore != 0)
      std::abort();
  }
}

// Whether the reader takes the bytes; what it takes must be a set that writes back to the same bytes.
bool Trusted(const std::uint8_t* data, std::size_t size) {
  ClearStageSet(g_set);
  if (!DecodeStageSet(data, size, g_set)) return false;
  if (g_set.count < 1 || g_set.count > kSetMaxStages) std::abort();
  if (EncodeStageSet(g_set, g_again, sizeof g_again) != size || std::memcmp(g_again, data, size) != 0) std::abort();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_scratch::MakeScratchFolder("set");
  if (mkdir(kStageFolder, 0755) != 0) std::abort();
  if (PlatformInit() != 0) std::abort();
  fuzz_scratch::LeaveScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckProgress(data, size);
  const bool asGiven = Trusted(data, size);
  // Mutations almost never keep the checksum right: the same bytes with it made right reach the checks behind
  // it, and those bytes are what the game is given.
  g_sealed.assign(data, data + size);
  if (size >= 4) {
    const std::uint32_t crc = Crc32(g_sealed.data(), size - 4);
    for (int k = 0; k < 4; ++k) g_sealed[size - 4 + k] = static_cast<std::uint8_t>(crc >> (8 * k));
  }
  CheckProgress(g_sealed.data(), size);
  const bool trusted = Trusted(g_sealed.data(), size);
  if (asGiven && !trusted) std::abort();
  data = g_sealed.data();

  fuzz_scratch::EnterScratchFolder();
  const std::string path = std::string(kStageFolder) + "/f.set";
  if (!WriteBinaryFileAtomic(path.c_str(), data, size)) std::abort();
  game::ResetGameState();
  HeadlessReset();
  game::g_save.shotsLeft = 10;
  game::OpenSetList();
  if (game::g_sets.listing.count != (trusted ? 1 : 0)) std::abort();
  if (trusted) {
    // The list draws it, Return starts it, and every stage is set up and played a few frames.
    game::g_shell.input = play::FrameInput{};
    game::g_shell.input.keys.count[Key::kReturn] = 1;
    game::RunSetListScene();
    if (game::g_shell.scene != game::kSceneSetNext) std::abort();
    for (int stage = 0; stage < game::g_sets.set.count; ++stage) {
      game::g_sets.stage = stage;
      game::RunSetNextScene();
      if (game::g_shell.scene != game::kSceneSetStage) std::abort();
      for (int i = 0; i < 2; ++i) game::RunCurrentPlayScene();
    }
  } else {
    game::RunSetListScene();
  }
  fuzz_scratch::LeaveScratchFolder();
  return 0;
}
