// The sets' progress file: read at start-up, written atomically after each cleared stage of a set.
#include <cstring>

#include "common/binary_file.h"
#include "common/little_endian.h"
#include "game/game.h"
#include "ui/ui_text.h"

namespace game {

namespace {

// Keeps the progress record in g_sets.progress in step with a little-endian file: magic, version,
// count, fixed-size entries, then a checksum over all bytes before it. ReadSetProgress decodes
// into a scratch record and replaces the live one only when every check passes. A failure other
// than a missing file sets `locked`, and WriteSetProgress then refuses. Callers change entries
// through the pointer from FindSetProgress, and nothing reaches the disk until WriteSetProgress
// runs.
std::uint8_t g_progressBytes[kSetProgressMaxBytes + 1];  // one more: a longer file shows
SetProgress g_decodedProgress;

// The 16 bytes are magic 8, version 4 and count 4, and the last 4 the checksum; no entries gives
// 20, the least DecodeSetProgress accepts.
std::size_t ProgressBytes(int count, std::size_t entryBytes = kSetProgressEntryBytes) {
  return 16 + static_cast<std::size_t>(count) * entryBytes + 4;
}

}  // namespace

std::size_t EncodeSetProgress(const SetProgress& progress, std::uint8_t* out, std::size_t outSize) {
  if (progress.count < 0 || progress.count > kSetProgressMax) return 0;
  const std::size_t total = ProgressBytes(progress.count);
  if (outSize < total) return 0;
  // The decoder refuses a name with nonzero bytes after its terminator, so what the shared buffer
  // held before must be cleared.
  std::memset(out, 0, total);
  std::memcpy(out, kSetProgressMagic, sizeof kSetProgressMagic);
  StoreLe32(out + 8, static_cast<std::int32_t>(kSetProgressVersion));
  StoreLe32(out + 12, progress.count);
  std::uint8_t* at = out + 16;
  for (int i = 0; i < progress.count; ++i) {
    const SetProgressEntry& entry = progress.entries[i];
    std::memcpy(at, entry.name, strnlen(entry.name, kSetTextBytes - 1));
    StoreLe32(at + kSetTextBytes, entry.cleared);
    StoreLe32(at + kSetTextBytes + 4, entry.best);
    StoreLe32(at + kSetTextBytes + 8, entry.resumeScore);
    at += kSetProgressEntryBytes;
  }
  StoreLe32(at, static_cast<std::int32_t>(Crc32(out, total - 4)));
  return total;
}

bool DecodeSetProgress(const std::uint8_t* bytes, std::size_t size, SetProgress& progress) {
  if (size < 20 || std::memcmp(bytes, kSetProgressMagic, sizeof kSetProgressMagic) != 0) return false;
  // Version 1 entries lack the resume score: such a run is continued from 0.
  const std::uint32_t version = LoadLeU32(bytes + 8);
  if (version != kSetProgressVersion && version != kSetProgressVersion1) return false;
  const std::size_t entryBytes = version == kSetProgressVersion ? kSetProgressEntryBytes : kSetProgressEntryBytesV1;
  const std::int32_t count = LoadLe32(bytes + 12);
  // The count is bounded before it enters the size sum, and the exact match keeps the entry loop
  // inside `bytes`.
  if (count < 0 || count > kSetProgressMax || size != ProgressBytes(count, entryBytes)) return false;
  if (LoadLeU32(bytes + size - 4) != Crc32(bytes, size - 4)) return false;
  SetProgress& out = g_decodedProgress;
  std::memset(&out, 0, sizeof out);
  out.count = count;
  const std::uint8_t* at = bytes + 16;
  for (int i = 0; i < count; ++i) {
    SetProgressEntry& entry = out.entries[i];
    // A terminator must lie within the field before the name is used as a string below.
    const void* end = std::memchr(at, 0, kSetTextBytes);
    if (end == nullptr) return false;
    const std::size_t length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - at);
    for (std::size_t k = length; k < kSetTextBytes; ++k) {
      if (at[k] != 0) return false;
    }
    std::memcpy(entry.name, at, kSetTextBytes);
    entry.cleared = LoadLe32(at + kSetTextBytes);
    entry.best = LoadLe32(at + kSetTextBytes + 4);
    entry.resumeScore = version == kSetProgressVersion ? LoadLe32(at + kSetTextBytes + 8) : 0;
    // EndClearedSetStage raises `best` to at least any resume score it stores, so a larger resume
    // score cannot come from play.
    if (!IsSetStageName(entry.name) || entry.cleared < 0 || entry.cleared > kSetMaxStages || entry.best < 0 ||
        entry.resumeScore < 0 || entry.resumeScore > entry.best)
      return false;
    // FindSetProgress returns the first match, so a second entry of the same name could never be
    // reached.
    for (int j = 0; j < i; ++j) {
      if (std::strcmp(out.entries[j].name, entry.name) == 0) return false;
    }
    at += entryBytes;
  }
  // The lock is not in the file; without this line the whole-record copy would reset it to 0.
  out.locked = progress.locked;
  progress = out;
  return true;
}

void ReadSetProgress() {
  SetProgress& progress = g_sets.progress;
  progress.count = 0;
  progress.locked = 0;
  // What an earlier run killed during a write left beside the file.
  RemoveLeftoverTemporaryFiles(".", kSetProgressFileName);
  BinaryReadError error = BinaryReadError::kNone;
  const long got = ReadBinaryFile(kSetProgressFileName, g_progressBytes, sizeof g_progressBytes, &error);
  if (got < 0 && error == BinaryReadError::kMissing) return;
  if (got >= 0 && DecodeSetProgress(g_progressBytes, static_cast<std::size_t>(got), progress)) return;
  // The record stays usable in memory, but this session's progress is not saved.
  progress.locked = 1;
  ShowMessageBox(ui::Text(ui::TextId::kCaptionError), ui::Text(ui::TextId::kSetProgressReadFailed),
                 MessageIcon::kError);
}

bool WriteSetProgress() {
  const SetProgress& progress = g_sets.progress;
  if (progress.locked != 0) return false;
  const std::size_t size = EncodeSetProgress(progress, g_progressBytes, sizeof g_progressBytes);
  return size != 0 && WriteBinaryFileAtomic(kSetProgressFileName, g_progressBytes, size);
}

SetProgressEntry* FindSetProgress(const char* name, bool make) {
  SetProgress& progress = g_sets.progress;
  for (int i = 0; i < progress.count; ++i) {
    if (std::strcmp(progress.entries[i].name, name) == 0) return &progress.entries[i];
  }
  // A name the decoder would reject is kept out, since one bad entry makes the whole file
  // unreadable at the next start.
  if (!make || progress.count >= kSetProgressMax || !IsSetStageName(name)) return nullptr;
  SetProgressEntry& entry = progress.entries[progress.count++];
  // Clears the scores and also supplies the name's terminator, which the copy below leaves out.
  std::memset(&entry, 0, sizeof entry);
  std::memcpy(entry.name, name, std::strlen(name));
  return &entry;
}

}  // namespace game
