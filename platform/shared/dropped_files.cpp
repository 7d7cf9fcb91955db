// Files opened on the command line or dropped on the window, waiting for the program's frame to take them.
#include <cstring>

#include "platform/platform.h"
#include "platform/shared/shared.h"

namespace {

// A fixed ring: a drop allocates nothing, whatever the file manager sends.
char g_paths[kMaxDroppedFiles][kDroppedPathBytes];
int g_first = 0;
int g_count = 0;

}  // namespace

bool OpenFileAtStart(const char* path) { return QueueDroppedFile(path); }

bool QueueDroppedFile(const char* path) {
  if (path == nullptr || g_count == kMaxDroppedFiles) return false;
  const std::size_t length = std::strlen(path);
  if (length == 0 || length >= static_cast<std::size_t>(kDroppedPathBytes)) return false;
  std::memcpy(g_paths[(g_first + g_count) % kMaxDroppedFiles], path, length + 1);
  ++g_count;
  return true;
}

void ClearDroppedFiles() {
  g_first = 0;
  g_count = 0;
}

int TakeDroppedFile(char* path, int size) {
  if (g_count == 0 || path == nullptr || size <= 0) return 0;
  const char* next = g_paths[g_first];
  const std::size_t length = std::strlen(next);
  g_first = (g_first + 1) % kMaxDroppedFiles;
  --g_count;
  // A path that does not fit the caller's buffer is dropped rather than cut into another file's name.
  if (length >= static_cast<std::size_t>(size)) return 0;
  std::memcpy(path, next, length + 1);
  return 1;
}
