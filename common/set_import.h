// A stage set or a stage file from anywhere (named on a program's command line, or dropped on its window):
// read bounded, checked like every reader of ours, and copied into the stage folder where both programs see it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/stage_set.h"

enum class ImportKind { kSet, kStage };

// Why a file is not taken; each has its own message in the string tables.
enum class ImportProblem {
  kNone,
  kNotOurs,            // neither NAME.set nor NAME.dat
  kUnreadable,         // missing, not a regular file, or no permission
  kDamagedSet,         // NAME.set that the set reader refuses
  kDamagedStage,       // NAME.dat that is not a 1452-byte stage of what the editor paints
  kBadName,            // NAME is no stage name: too long, a separator, or a character Shift-JIS lacks
  kFolderFileUnreadable,  // the stage folder holds something unreadable under that name: never replaced
};

// What the stage folder holds under the file's name.
enum class ImportPlace { kNew, kSame, kDifferent };

inline constexpr std::size_t kImportTargetBytes = 3 * kSetTextBytes;

struct ImportPlan {
  ImportKind kind;
  ImportProblem problem;
  ImportPlace place;
  char name[kSetTextBytes];            // NAME, without the extension
  char target[kImportTargetBytes];     // "エディタデータ/NAME.set" or ".dat"
  std::uint8_t bytes[kSetFileMaxBytes];  // the file as read (a set or a stage file, both fit)
  std::size_t size;
};

// The name ends in ".set" or ".dat" (any case): a file the programs open. Called by the command line.
bool HasImportExtension(const char* path);

// Reads the file at `path` (at most one byte more than the largest set) and checks it: the extension
// (.set or .dat, any case) says what it must be, its name must be a stage name, and its bytes must read as
// a set or as a stage the editor could have painted. Then looks at the stage folder's file of that name.
// True with plan.problem kNone; false with the problem. Allocates nothing. Called by both programs' open
// and drop (ui/file_import.cpp), and by the tests.
bool PlanImport(const char* path, ImportPlan& plan);

// Writes the plan's bytes to its target atomically (the stage folder is made when missing). True when the
// file is there now: written, or already the same. Called after the player agreed to replace a different file.
bool CarryOutImport(const ImportPlan& plan);
