// A private scratch folder for the fuzz targets that write files (save file, stage file, event log).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz_scratch {

inline int g_startFolder = -1;
inline int g_scratchFolder = -1;

// Makes the folder (in memory where the machine offers it: a file is written on every run), removed at
// exit, and leaves the process in it.
inline void MakeScratchFolder(const char* name) {
  char folder[96];
  std::snprintf(folder, sizeof folder, "%s/nubera-fuzz-%s-XXXXXX", access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp",
                name);
  if (mkdtemp(folder) == nullptr) std::abort();
  static std::string scratch = folder;
  std::atexit([] { std::filesystem::remove_all(scratch); });
  g_startFolder = open(".", O_RDONLY | O_DIRECTORY);
  g_scratchFolder = open(folder, O_RDONLY | O_DIRECTORY);
  if (g_startFolder < 0 || g_scratchFolder < 0 || fchdir(g_scratchFolder) != 0) std::abort();
}

// libFuzzer keeps relative corpus and artifact paths: the scratch folder is entered only during a run.
inline void EnterScratchFolder() {
  if (fchdir(g_scratchFolder) != 0) std::abort();
}
inline void LeaveScratchFolder() {
  if (fchdir(g_startFolder) != 0) std::abort();
}

}  // namespace fuzz_scratch
