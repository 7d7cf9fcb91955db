// The set file: its encoding, the reader that trusts nothing, the atomic writer and the folder's listing.
#include "common/stage_set.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/binary_file.h"
#include "common/little_endian.h"
#include "common/text_encoding.h"

namespace {

// Turns stage sets into checksummed files and back, and lists the sets in the stage folder.
// Writing checks the set, encodes it in memory and hands the bytes to the atomic writer; reading
// checks size, checksum and contents before the caller's set is touched. Both directions share the
// same text, name and record rules. Listing decodes the set files one after another to get title,
// author and count. The file, decode and directory buffers are shared globals, so these calls must
// not overlap.
constexpr TileCode kLowestCode = kTileHidden;  // what the editor's palette paints: -2, -1 and 0..37
constexpr TileCode kHighestCode = kTileBomb;

bool IsTrustedRecord(const EditorStageFile& record) {
  if (record.ballSpeed < kStageSpeedMin || record.ballSpeed > kStageSpeedMax) return false;
  if (record.paddleIndex < kStagePaddleMin || record.paddleIndex > kStagePaddleMax) return false;
  for (TileCode code : record.cells) {
    if (code < kLowestCode || code > kHighestCode) return false;
  }
  return true;
}

// A field holds its text, a zero, and zeros to its end: nothing hidden after the text.
bool TakeField(const std::uint8_t* field, char (&out)[kSetTextBytes]) {
  // The search stays within the field, so one without a zero is refused instead of being read past
  // its end.
  const void* end = std::memchr(field, 0, kSetTextBytes);
  if (end == nullptr) return false;
  const std::size_t length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - field);
  // A field of "ab", a zero and then "c" has length 2 and is refused at index 3.
  for (std::size_t i = length; i < kSetTextBytes; ++i) {
    if (field[i] != 0) return false;
  }
  std::memcpy(out, field, kSetTextBytes);
  return true;
}

void PutField(std::uint8_t* field, const char* text) {
  // Clearing the whole field first writes the trailing zeros TakeField insists on. The text must
  // be shorter than the field, which EncodeStageSet has checked through IsSetText before it calls
  // this.
  std::memset(field, 0, kSetTextBytes);
  std::memcpy(field, text, std::strlen(text));
}

std::size_t SetFileBytes(int count) {
  return kSetHeaderBytes + static_cast<std::size_t>(count) * kSetEntryBytes + 4;
}

// The whole file as read, one byte more than any set can be so that a longer file shows.
std::uint8_t g_fileBytes[kSetFileMaxBytes + 1];
StageSet g_decoded;
StageSet g_listed;
alignas(8) char g_directory[16384];

bool Before(const SetListEntry& a, const SetListEntry& b) { return std::strcmp(a.fileName, b.fileName) < 0; }

// NAME of NAME.set, when NAME is a stage name; false for other files.
bool TakeSetName(const char* fileName, char (&name)[kSetTextBytes]) {
  const std::size_t length = std::strlen(fileName);
  const std::size_t extension = std::strlen(kSetExtension);
  if (length < extension || std::strcmp(fileName + length - extension, kSetExtension) != 0) return false;
  if (length - extension >= sizeof name) return false;
  std::memcpy(name, fileName, length - extension);
  name[length - extension] = '\0';
  return true;
}

}  // namespace

void ClearStageSet(StageSet& set) {
  std::memset(&set, 0, sizeof set);
}

bool IsSetText(const char* text) {
  const std::size_t length = std::strlen(text);
  if (length >= static_cast<std::size_t>(kSetTextBytes) || !IsWellFormedUtf8(text, length)) return false;
  for (std::size_t i = 0; i < length; ++i) {
    // The cast matters where char is signed: a UTF-8 byte such as 0x83 would be negative, fall
    // below 0x20 and be refused as a control character.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return false;
  }
  const int sjis = ShiftJisLength(text);
  return sjis >= 0 && sjis <= kSetTextMaxSjisBytes;
}

bool IsSetStageName(const char* name) { return IsSetText(name) && !StageNameHasSeparator(name); }

std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    // 0u - (crc & 1u) is all ones when the lowest bit is set and zero otherwise, so the polynomial
    // is applied without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::size_t EncodeStageSet(const StageSet& set, std::uint8_t* out, std::size_t outSize) {
  if (set.count < 1 || set.count > kSetMaxStages) return 0;
  const std::size_t total = SetFileBytes(set.count);
  // The checks all come before the first write, so a refused set returns 0 and leaves the output
  // buffer unchanged. They also bound the texts PutField copies.
  if (outSize < total || !IsSetText(set.title) || !IsSetText(set.author)) return 0;
  for (int i = 0; i < set.count; ++i) {
    if (!IsSetStageName(set.stages[i].name) || !IsTrustedRecord(set.stages[i].record)) return 0;
  }
  std::memcpy(out, kSetMagic, sizeof kSetMagic);
  StoreLe32(out + 8, static_cast<std::int32_t>(kSetFormatVersion));
  StoreLe32(out + 12, set.count);
  PutField(out + 16, set.title);
  PutField(out + 16 + kSetTextBytes, set.author);
  std::uint8_t* at = out + kSetHeaderBytes;
  for (int i = 0; i < set.count; ++i) {
    PutField(at, set.stages[i].name);
    EncodeStageFile(set.stages[i].record, at + kSetTextBytes);
    at += kSetEntryBytes;
  }
  // The checksum covers every byte before it, so it can be computed only once the header and the
  // entries are in place.
  StoreLe32(at, static_cast<std::int32_t>(Crc32(out, total - 4)));
  return total;
}

bool DecodeStageSet(const std::uint8_t* bytes, std::size_t size, StageSet& set) {
  if (size < kSetHeaderBytes + 4 || std::memcmp(bytes, kSetMagic, sizeof kSetMagic) != 0) return false;
  if (LoadLeU32(bytes + 8) != kSetFormatVersion) return false;
  const std::int32_t count = LoadLe32(bytes + 12);
  // The count is checked before the size is worked out from it, and the size must match exactly,
  // so the loop below stays within the bytes and nothing may follow the checksum.
  if (count < 1 || count > kSetMaxStages || size != SetFileBytes(count)) return false;
  if (LoadLeU32(bytes + size - 4) != Crc32(bytes, size - 4)) return false;
  // Decoding goes into g_decoded and is copied to the caller's set only after the last entry
  // passes, so on failure that set keeps its old contents.
  StageSet& out = g_decoded;
  out.count = count;
  if (!TakeField(bytes + 16, out.title) || !TakeField(bytes + 16 + kSetTextBytes, out.author)) return false;
  if (!IsSetText(out.title) || !IsSetText(out.author)) return false;
  const std::uint8_t* at = bytes + kSetHeaderBytes;
  for (int i = 0; i < count; ++i) {
    StageSetEntry& entry = out.stages[i];
    if (!TakeField(at, entry.name) || !IsSetStageName(entry.name)) return false;
    // The full 1452 bytes are laid over the record, so nothing an earlier decode left in it
    // remains.
    OverlayStageFile(entry.record, at + kSetTextBytes, kStageFileBytes);
    if (!IsTrustedRecord(entry.record)) return false;
    at += kSetEntryBytes;
  }
  // Stage slots past the count are left zero, so equal sets compare equal whatever came before.
  std::memset(out.stages + count, 0, sizeof(StageSetEntry) * static_cast<std::size_t>(kSetMaxStages - count));
  set = out;
  return true;
}

SetReadResult ReadStageSetFile(const char* path, StageSet& set) {
  BinaryReadError error = BinaryReadError::kNone;
  const long got = ReadBinaryFile(path, g_fileBytes, sizeof g_fileBytes, &error);
  if (got < 0) return error == BinaryReadError::kMissing ? SetReadResult::kMissing : SetReadResult::kUnreadable;
  return DecodeStageSet(g_fileBytes, static_cast<std::size_t>(got), set) ? SetReadResult::kRead
                                                                        : SetReadResult::kDamaged;
}

bool WriteStageSetFile(const char* path, const StageSet& set) {
  const std::size_t size = EncodeStageSet(set, g_fileBytes, sizeof g_fileBytes);
  return size != 0 && WriteBinaryFileAtomic(path, g_fileBytes, size);
}

bool MakeSetPath(const char* name, char* out, std::size_t outSize) {
  if (!IsSetStageName(name)) return false;
  const int n = std::snprintf(out, outSize, "%s/%s%s", kStageFolder, name, kSetExtension);
  return n >= 0 && static_cast<std::size_t>(n) < outSize;
}

namespace {

// One listing of either size: `entries` holds `capacity`; the counts are the listing's.
void ListSetFolderInto(SetListEntry* entries, int capacity, int& count, int& leftOut, int& pastLimit) {
  count = 0;
  leftOut = 0;
  pastLimit = 0;
  const int folder = open(kStageFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  SetListEntry candidate;
  char path[3 * kSetTextBytes];
  for (;;) {
    const ssize_t got = getdents64(folder, g_directory, sizeof g_directory);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(g_directory + at);
      if (entry->d_reclen == 0) break;
      // Advancing before the continues below is what moves the loop past skipped entries; record
      // lengths vary.
      at += entry->d_reclen;
      if (!TakeSetName(entry->d_name, candidate.fileName)) continue;
      // TakeSetName checked only the ending and the length. MakeSetPath applies the stage name
      // rules, so a name that breaks them counts in leftOut, like a file that does not decode.
      if (!MakeSetPath(candidate.fileName, path, sizeof path) ||
          ReadStageSetFile(path, g_listed) != SetReadResult::kRead) {
        ++leftOut;
        continue;
      }
      std::memcpy(candidate.title, g_listed.title, sizeof candidate.title);
      std::memcpy(candidate.author, g_listed.author, sizeof candidate.author);
      candidate.count = g_listed.count;
      // Full: the entry that sorts last gives way when this one sorts before it.
      int slot = count;
      if (count == capacity) {
        // With room for two and "a" and "c" listed, "b" finds "c" sorting last and replaces it,
        // while "d" would be dropped; pastLimit rises by one either way. The capacity must be at
        // least 1 for this entry to exist.
        slot = static_cast<int>(std::max_element(entries, entries + count, Before) - entries);
        ++pastLimit;
        if (!Before(candidate, entries[slot])) continue;
      } else {
        ++count;
      }
      entries[slot] = candidate;
    }
  }
  close(folder);
  // Until here the entries stand in directory order with replacements mixed in, which is why the
  // full case searches for the last one each time.
  std::sort(entries, entries + count, Before);
}

}  // namespace

void ListSetFolder(SetListing& listing) {
  ListSetFolderInto(listing.entries, kSetListMaxEntries, listing.count, listing.leftOut, listing.pastLimit);
}

void ListSetFolder(SetFolderListing& listing) {
  ListSetFolderInto(listing.entries, kSetFolderMaxEntries, listing.count, listing.leftOut, listing.pastLimit);
}
