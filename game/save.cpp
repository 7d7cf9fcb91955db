// The 16-byte progress record: read once at start-up, written on the player's F3.
#include <cstdint>
#include <cstring>

#include "common/binary_file.h"
#include "common/little_endian.h"
#include "game/game.h"

namespace game {

namespace {

void EncodeSave(const SaveData& save, std::uint8_t out[kSaveFileBytes]) {
  StoreLe32(out + 0, save.shotsLeft);
  StoreLe32(out + 4, save.stagesUnlocked);
  StoreLe32(out + 8, save.highScore);
  StoreLe32(out + 12, save.controlMode);
}

void DecodeSave(const std::uint8_t in[kSaveFileBytes], SaveData& save) {
  save.shotsLeft = LoadLe32(in + 0);
  save.stagesUnlocked = LoadLe32(in + 4);
  save.highScore = LoadLe32(in + 8);
  save.controlMode = LoadLe32(in + 12);
}

// The file is the player's and may hold anything: negative counts act as 0 and no more stages than exist
// can be unlocked, so no value read here can index past the six select balls or stage keys.
void KeepSaveInBounds(SaveData& save) {
  if (save.shotsLeft < 0) save.shotsLeft = 0;
  if (save.stagesUnlocked < 0) save.stagesUnlocked = 0;
  if (save.stagesUnlocked > kBuiltInStages) save.stagesUnlocked = kBuiltInStages;
  if (save.highScore < 0) save.highScore = 0;
  if (save.controlMode < 0) save.controlMode = 0;
}

}  // namespace

void ReadSaveFile() {
  std::uint8_t bytes[kSaveFileBytes];
  const long got = ReadBinaryFile(kSaveFileName, bytes, sizeof bytes);
  if (got < 0) {
    ShowMessageBox("エラー", "セーブデータが開けません。データを初期化します。", MessageIcon::kError);
    InitSaveFile();
    return;
  }
  // A short file fills only the leading bytes; the rest of the record keeps what it held (0 at start-up).
  std::uint8_t image[kSaveFileBytes];
  EncodeSave(g_save, image);
  std::memcpy(image, bytes, static_cast<std::size_t>(got));
  DecodeSave(image, g_save);
  KeepSaveInBounds(g_save);
}

void InitSaveFile() {
  g_save.shotsLeft = 10;
  g_save.stagesUnlocked = 1;
  std::uint8_t bytes[kSaveFileBytes];
  EncodeSave(g_save, bytes);
  // When the file cannot be made the game runs on with the record in memory; F3 will report it.
  WriteBinaryFileAtomic(kSaveFileName, bytes, sizeof bytes);
}

void WriteSaveFile() {
  std::uint8_t bytes[kSaveFileBytes];
  EncodeSave(g_save, bytes);
  // The old file stays whole when the new one cannot be written; the player learns of it by the exit code.
  if (!WriteBinaryFileAtomic(kSaveFileName, bytes, sizeof bytes)) ExitProgram(1);
  ShowMessageBox("セーブ", "正常にセーブされました。", MessageIcon::kInformation);
  g_shell.saveRequest = 0;
}

}  // namespace game
