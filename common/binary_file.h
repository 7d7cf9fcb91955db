// Whole-record binary files that the programs own (save file, stage files), read and written safely.
#pragma once

#include <cstddef>

// Why ReadBinaryFile read nothing.
enum class BinaryReadError {
  kNone,
  kMissing,     // no file at the name (also a link that points nowhere, or a missing folder on the way)
  kUnreadable,  // something is there but cannot be read: no permission, a folder, a named pipe...
};

// Reads at most `size` bytes from the start of a regular file, opened without blocking. Returns the number of
// bytes read, or -1 (and the reason in *error when given) when the path cannot be read as a regular file.
long ReadBinaryFile(const char* path, void* buffer, std::size_t size, BinaryReadError* error = nullptr);

// Replaces the file at `path` with these bytes, so that it is always either the old file or the new one:
// the new contents are written into a file of the same folder that has no name (or, where the file system
// has no such files, a name nobody can guess, opened without following links), flushed, and renamed over
// `path`. A replaced file keeps its permission bits; a link at `path` is replaced itself, never followed.
// Returns false, leaving `path` as it was, when anything fails, when something other than a regular file or
// a link is at `path`, or when the user may not write the file there.
bool WriteBinaryFileAtomic(const char* path, const void* data, std::size_t size);

// Removes what a killed program left of its writes in `folder`: files named "<name>.tmp<pid>" or
// "<name>.tmp<pid>-<random>" whose <name> ends with `nameEnd` and whose process no longer runs. Called at
// start-up, for the save file, the set progress file, the stage folder's stages and sets, and settings.ini.
void RemoveLeftoverTemporaryFiles(const char* folder, const char* nameEnd);

// A write past the process's file size limit (ulimit -f) then fails with EFBIG, as on a full disk, and takes
// the paths that report a failed write, instead of the signal ending the program with the work unsaved.
// Called by every program's start before it writes anything (the window programs' command line, the replay
// runner).
void KeepRunningPastFileSizeLimit();
