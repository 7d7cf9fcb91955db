// Stage sets: a title, an author and an ordered list of named stages, carried as one file "NAME.set".
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/stage_file.h"

inline constexpr int kSetMaxStages = 32;
inline constexpr int kSetTextBytes = 128;    // a UTF-8 field with its terminating zero: 40 Shift-JIS bytes fit
inline constexpr int kSetTextMaxSjisBytes = 40;  // what the line input lets a title, author or name hold
inline constexpr std::uint32_t kSetFormatVersion = 1;
inline constexpr char kSetMagic[8] = {'N', 'U', 'B', 'E', 'R', 'S', 'E', 'T'};
inline constexpr std::size_t kSetHeaderBytes = 8 + 4 + 4 + 2 * kSetTextBytes;
inline constexpr std::size_t kSetEntryBytes = kSetTextBytes + kStageFileBytes;
inline constexpr std::size_t kSetFileMaxBytes = kSetHeaderBytes + kSetMaxStages * kSetEntryBytes + 4;
inline constexpr const char* kSetExtension = ".set";

struct StageSetEntry {
  char name[kSetTextBytes];  // the stage's name as the designer gave it (a stage file's name without ".dat")
  EditorStageFile record;
};

struct StageSet {
  char title[kSetTextBytes];
  char author[kSetTextBytes];
  std::int32_t count;  // 0..kSetMaxStages; a file holds 1 or more
  StageSetEntry stages[kSetMaxStages];
};

// An empty set: no title, no author, no stage.
void ClearStageSet(StageSet& set);

// A text a set may carry: well-formed UTF-8 without control characters, every character one code page 932
// can show, at most kSetTextMaxSjisBytes Shift-JIS bytes. Stage names may hold no separator besides.
bool IsSetText(const char* text);
bool IsSetStageName(const char* name);

// CRC-32 (the one of zip and PNG) of the bytes; the set and the progress files end with it.
std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t size);

// The file's bytes into out (kSetFileMaxBytes fit any set). Returns the size, or 0 when the set cannot be
// stored as it is: no stage, a text that is not a set text, a speed, paddle or cell out of range.
std::size_t EncodeStageSet(const StageSet& set, std::uint8_t* out, std::size_t outSize);

// Takes the bytes as a set only when every part can be trusted: the exact size for its count, the magic,
// version 1, 1 to kSetMaxStages stages, the checksum, set texts zero-padded in their fields, and stages
// whose speed, paddle and cells are ones the editor makes. On false `set` is left as it was.
bool DecodeStageSet(const std::uint8_t* bytes, std::size_t size, StageSet& set);

enum class SetReadResult { kRead, kMissing, kUnreadable, kDamaged };
// Reads a whole set file (bounded: a file longer than any set is damaged). `set` changes only on kRead.
SetReadResult ReadStageSetFile(const char* path, StageSet& set);
// Writes the set atomically (a temporary file renamed over the old one). False when it cannot be stored
// or written; the old file is then untouched.
bool WriteStageSetFile(const char* path, const StageSet& set);

// "エディタデータ/" + name + ".set" into out; false when it does not fit or the name is no stage name.
bool MakeSetPath(const char* name, char* out, std::size_t outSize);

// The sets of the stage folder, as both programs list them.
inline constexpr int kSetListMaxEntries = 32;
struct SetListEntry {
  char fileName[kSetTextBytes];  // without ".set"
  char title[kSetTextBytes];
  char author[kSetTextBytes];
  std::int32_t count;
};
struct SetListing {
  int count;
  int leftOut;    // ".set" files that could not be read or trusted
  int pastLimit;  // readable sets not listed: past the first kSetListMaxEntries
  SetListEntry entries[kSetListMaxEntries];  // by file name
};

// The whole stage folder's sets, as many as the folder may hold (a played recording copies at most this many
// of its files): the game's set list scrolls through all of them.
inline constexpr int kSetFolderMaxEntries = 4096;
struct SetFolderListing {
  int count;
  int leftOut;
  int pastLimit;  // readable sets not listed: past the first kSetFolderMaxEntries
  SetListEntry entries[kSetFolderMaxEntries];  // by file name
};

// Lists the regular files NAME.set of the stage folder that read as sets, by NAME in byte order (the first
// kSetListMaxEntries, or kSetFolderMaxEntries, of them). Nothing is allocated: the folder and each file are
// read into fixed buffers. Called by the game's set list when it opens and by the editor's set panel.
void ListSetFolder(SetListing& listing);
void ListSetFolder(SetFolderListing& listing);
