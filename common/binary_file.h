// Whole-record binary files that the programs own (save file, stage files), read and written safely.
#pragma once

#include <cstddef>

// Reads at most `size` bytes from the start of a regular file. Returns the number of bytes read, or -1
// when the path cannot be opened as a regular file (missing, a directory, a dangling link, no permission).
long ReadBinaryFile(const char* path, void* buffer, std::size_t size);

// Writes the bytes to a new file beside `path`, flushes it and renames it over `path`, so the old file
// stays whole until the new one is complete. Returns false (and leaves `path` as it was) on any failure.
bool WriteBinaryFileAtomic(const char* path, const void* data, std::size_t size);
