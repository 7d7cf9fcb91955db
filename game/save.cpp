// The 16-byte progress record: read once at start-up, written on the player's F3 or when the player ending the
// game asks for it.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/binary_file.h"
#include "common/little_endian.h"
#include "game/game.h"
#include "ui/ui_text.h"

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
  // Only mouse (0) and keyboard (1) move the paddle: any other mode would freeze it.
  if (save.controlMode != 0 && save.controlMode != 1) save.controlMode = 0;
}

void SetStartingValues(SaveData& save) {
  save.shotsLeft = 10;
  save.stagesUnlocked = 1;
}

}  // namespace

void ReadSaveFile() {
  // What an earlier run killed during F3 left beside the save file.
  RemoveLeftoverTemporaryFiles(".", kSaveFileName);
  std::uint8_t bytes[kSaveFileBytes];
  BinaryReadError error = BinaryReadError::kNone;
  const long got = ReadBinaryFile(kSaveFileName, bytes, sizeof bytes, &error);
  if (got < 0) {
    ShowMessageBox(ui::Text(ui::TextId::kCaptionError), ui::Text(ui::TextId::kSaveReadFailed), MessageIcon::kError);
    if (error == BinaryReadError::kMissing) {
      InitSaveFile();
    } else {
      // A file is there that cannot be read now (no permission, say): it may still hold the player's
      // progress, so it is left alone; the game plays from the starting values and F3 writes as asked.
      SetStartingValues(g_save);
    }
    // Until something is played there is nothing worth asking about at the end.
    g_shell.stored = g_save;
    return;
  }
  // A short file fills only the leading bytes; the rest of the record keeps what it held (0 at start-up).
  std::uint8_t image[kSaveFileBytes];
  EncodeSave(g_save, image);
  std::memcpy(image, bytes, static_cast<std::size_t>(got));
  DecodeSave(image, g_save);
  KeepSaveInBounds(g_save);
  g_shell.stored = g_save;
}

void InitSaveFile() {
  SetStartingValues(g_save);
  std::uint8_t bytes[kSaveFileBytes];
  EncodeSave(g_save, bytes);
  // When the file cannot be made the game runs on with the record in memory; F3 will report it.
  WriteBinaryFileAtomic(kSaveFileName, bytes, sizeof bytes);
  g_shell.stored = g_save;
}

void WriteSaveFile() {
  std::uint8_t bytes[kSaveFileBytes];
  EncodeSave(g_save, bytes);
  // The old file stays whole when the new one cannot be written; the player learns of it by the exit code.
  if (!WriteBinaryFileAtomic(kSaveFileName, bytes, sizeof bytes)) ExitProgram(1);
  g_shell.stored = g_save;
  ShowMessageBox(ui::Text(ui::TextId::kCaptionSave), ui::Text(ui::TextId::kSaved), MessageIcon::kInformation);
  g_shell.saveRequest = 0;
}

bool HasUnsavedProgress() {
  const SaveData& a = g_save;
  const SaveData& b = g_shell.stored;
  return a.shotsLeft != b.shotsLeft || a.stagesUnlocked != b.stagesUnlocked || a.highScore != b.highScore ||
         a.controlMode != b.controlMode;
}

bool HasProgressWorthKeeping() {
  const SaveData& now = g_save;
  const SaveData& saved = g_shell.stored;
  return now.stagesUnlocked > saved.stagesUnlocked || now.highScore > saved.highScore ||
         now.controlMode != saved.controlMode;
}

bool ConfirmQuit() {
  if (!HasProgressWorthKeeping()) return true;
  switch (AskQuestion(ui::Text(ui::TextId::kCaptionQuit), ui::Text(ui::TextId::kSaveQuestion))) {
    case QuestionAnswer::kYes:
      // What is kept is never less than what the file held: a stage a game over locked again since stays
      // unlocked in the file, and so does a higher high score.
      g_save.stagesUnlocked = std::max(g_save.stagesUnlocked, g_shell.stored.stagesUnlocked);
      g_save.highScore = std::max(g_save.highScore, g_shell.stored.highScore);
      WriteSaveFile();
      return true;
    case QuestionAnswer::kNo:
      return true;
    case QuestionAnswer::kCancel:
      break;
  }
  return false;
}

}  // namespace game
