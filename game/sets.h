// The game's stage sets: the list of sets, a set played stage after stage, its roll, and the progress file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/stage_set.h"

namespace game {

// ---- Progress: stages cleared and best score per set, kept beside the save file ----------------------
using ::kSetProgressFileName;
inline constexpr char kSetProgressMagic[8] = {'N', 'U', 'B', 'E', 'P', 'R', 'O', 'G'};
inline constexpr std::uint32_t kSetProgressVersion = 1;
inline constexpr int kSetProgressMax = 64;  // sets remembered; a set played after that many is not recorded
inline constexpr std::size_t kSetProgressEntryBytes = kSetTextBytes + 4 + 4;
inline constexpr std::size_t kSetProgressMaxBytes = 16 + kSetProgressMax * kSetProgressEntryBytes + 4;

struct SetProgressEntry {
  char name[kSetTextBytes];  // the set's file name without ".set"
  std::int32_t cleared;      // stages cleared in a row from the first, at best: 0..kSetMaxStages
  std::int32_t best;         // best score of one run through the set: the cleared stages' scores added up
};

struct SetProgress {
  std::int32_t count;
  SetProgressEntry entries[kSetProgressMax];
  std::int32_t locked;  // 1: the file was there but could not be read or trusted; it is never overwritten
};

// The file's bytes (kSetProgressMaxBytes fit any); the size written.
std::size_t EncodeSetProgress(const SetProgress& progress, std::uint8_t* out, std::size_t outSize);
// Takes the bytes only when every part can be trusted (exact size, magic, version, checksum, names that are
// set names, counts in range); on false `progress` is left as it was.
bool DecodeSetProgress(const std::uint8_t* bytes, std::size_t size, SetProgress& progress);

// Called by the start-up after the save file: a missing file is an empty record; a file that cannot be read
// or trusted says so in a box and locks the record, so that the player's file stays as it is.
void ReadSetProgress();
// Called when a set's stage is cleared: writes the record atomically unless it is locked. False when the
// write failed (the old file is then whole) or the record is locked.
bool WriteSetProgress();
// The entry of a set by its file name, made when `make` and there is room; nullptr otherwise.
SetProgressEntry* FindSetProgress(const char* name, bool make);

// ---- Playing sets -----------------------------------------------------------------------------------
inline constexpr int kSetRollLines = 8;
inline constexpr int kSetListVisible = 8;  // rows the list shows at once; it scrolls with the highlight

struct SetPlay {
  SetListing listing;                 // the stage folder's sets, read as the list opens
  std::int32_t cursor;                // the highlighted row of the list
  StageSet set;                       // the set being played
  char fileName[kSetTextBytes];       // its file name without ".set"; empty before the first set
  std::int32_t stage;                 // index of the stage being played (or to be started next), -1 none
  std::int32_t runScore;              // the scores of this run's cleared stages added up
  char rollText[kSetRollLines][3 * 80];
  std::int32_t rollY[kSetRollLines];
  SetProgress progress;
};

extern SetPlay g_sets;

// Called by the stage select (S, the pad's RB): lists the folder's sets and shows them from the next frame.
void OpenSetList();
// One frame of the set list: Up/Down (the D-pad) choose, Return (A) plays, Space (B) goes back.
void RunSetListScene();
// The one frame between two stages of a set: starts stage g_sets.stage.
void RunSetNextScene();
// One frame of the roll after a set's last stage.
void RunSetRoll();
// The set roll's lines again in the language in use, where they stand (the language switched).
void FillSetRollText();
// The play field's hooks on a set's stage (play_scene.cpp): a clear records progress and goes on to the next
// stage or the roll; a game over goes back to the set list.
void EndClearedSetStage();
void EndLostSetStage();

}  // namespace game
