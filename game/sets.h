// The game's stage sets: the list of sets, a set played stage after stage, its roll, and the progress file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/stage_set.h"

namespace game {

// ---- Progress: stages cleared and best score per set, kept beside the save file ----------------------
using ::kSetProgressFileName;
inline constexpr char kSetProgressMagic[8] = {'N', 'U', 'B', 'E', 'P', 'R', 'O', 'G'};
// Version 2 adds each set's score at the point a continued run starts from; version 1 files are still read.
inline constexpr std::uint32_t kSetProgressVersion = 2;
inline constexpr std::uint32_t kSetProgressVersion1 = 1;
inline constexpr int kSetProgressMax = 64;  // sets remembered; a set played after that many is not recorded
inline constexpr std::size_t kSetProgressEntryBytes = kSetTextBytes + 4 + 4 + 4;
inline constexpr std::size_t kSetProgressEntryBytesV1 = kSetTextBytes + 4 + 4;
inline constexpr std::size_t kSetProgressMaxBytes = 16 + kSetProgressMax * kSetProgressEntryBytes + 4;

struct SetProgressEntry {
  char name[kSetTextBytes];  // the set's file name without ".set"
  std::int32_t cleared;      // stages cleared in a row from the first, at best: 0..kSetMaxStages
  std::int32_t best;         // best score of one run through the set: the cleared stages' scores added up
  std::int32_t resumeScore;  // the score of the run that cleared the first `cleared` stages, which a
                             // continued run starts from (0 when read from a version 1 file)
};

struct SetProgress {
  std::int32_t count;
  SetProgressEntry entries[kSetProgressMax];
  std::int32_t locked;  // 1: the file was there but could not be read or trusted; it is never overwritten
};

// The file's bytes (kSetProgressMaxBytes fit any); the size written.
std::size_t EncodeSetProgress(const SetProgress& progress, std::uint8_t* out, std::size_t outSize);
// Takes the bytes only when every part can be trusted (exact size, magic, version 1 or 2, checksum, names
// that are set names, counts in range); on false `progress` is left as it was.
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
inline constexpr int kSetListVisible = 7;  // rows the list shows at once; it scrolls with the highlight
inline constexpr int kSetRowTextWidth = 513;  // pixels a row's lines may fill, from their left to the scroll marks

struct SetPlay {
  SetFolderListing listing;           // the stage folder's sets, read as the list opens
  std::int32_t cursor;                // the highlighted row of the list
  std::int32_t top;                   // the first row shown: the list scrolls to keep the cursor in view
  std::int32_t backRequested;         // 1: Escape took the list back to the stage select in this frame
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
// One frame of the set list: Up/Down (the D-pad) choose, Page Up/Down a page, Return (A) plays (asking
// whether to continue a set left part-way), Space or Escape (B) goes back.
void RunSetListScene();
// Called by the frame loop before it tests Escape for quitting: on the set list Escape goes back to the stage
// select (one step) and quits nothing; the key then reads as up until it is released.
void StepSetListEscape();
// A set list row's two lines as drawn, each fitted to `width` pixels: the title (ellipsised), and the detail
// line with the author ellipsised so that the counts always show. Called by the list and by the tests.
void FormatSetRow(const SetListEntry& entry, int cleared, int best, int width, char (&title)[3 * kSetTextBytes],
                  char (&detail)[3 * kSetTextBytes + 128]);
// The stage a Return on the set starts from when the player continues: the first one not yet cleared, or -1
// when there is nothing to continue (none cleared, or every one).
int SetResumeStage(const char* fileName, int stages);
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
