// The stage folder's files as the name prompts list them: names, dates saved and records, newest first.
#pragma once

#include <cstdint>

#include "common/stage_file.h"

inline constexpr int kStageListMaxEntries = 256;  // a fuller folder lists its newest 256
inline constexpr int kStageListNameBytes = 128;   // UTF-8 with the terminating zero: 40 Shift-JIS bytes fit
inline constexpr int kStageListDateBytes = 72;  // room for any year the formatter may be given

struct StageListEntry {
  char name[kStageListNameBytes];  // the file's name without ".dat": what a user would type for it
  char date[kStageListDateBytes];  // local time of its last write, "2026/12/15 10:37"
  std::int64_t modifiedNs;         // the same, nanoseconds since the epoch
  EditorStageFile record;          // its first 1452 bytes laid over an empty grid, speed 1, paddle 0
};

struct StageListing {
  int count;
  int leftOut;  // stage files not listed: past the limit, unreadable, or with names no prompt can take
  StageListEntry entries[kStageListMaxEntries];  // newest first; equal dates by name
};

// Called by both programs' start-up, before the frame loop: loads the time zone the dates are shown in, so
// that listing inside the loop allocates nothing.
void PrepareStageListing();

// Lists the regular files NAME.dat of the stage folder (エディタデータ in the working folder) whose NAME
// a name prompt of maxNameBytes Shift-JIS bytes could be given: within the limit, every character one
// code page 932 can show, no control character and no separator. A missing folder lists nothing.
// Nothing is allocated: the folder is read into a fixed buffer and each file's record into its entry.
void ListStageFolder(StageListing& listing, int maxNameBytes);
