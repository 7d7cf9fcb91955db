// The script's `drop` lines handed to the program as files dropped on the window.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/printable_text.h"
#include "platform/headless/headless_internal.h"
#include "platform/shared/shared.h"

namespace headless_detail {

namespace {

// The file's real place lies in the working folder (or it does not exist: then the program finds nothing).
bool StaysInside(const std::string& path) {
  char folder[PATH_MAX];
  char file[PATH_MAX];
  if (realpath(".", folder) == nullptr) return false;
  if (realpath(path.c_str(), file) == nullptr) return true;
  const std::size_t n = std::strlen(folder);
  return std::strncmp(file, folder, n) == 0 && (file[n] == '/' || (n == 1 && folder[0] == '/'));
}

}  // namespace

void HandOverDueDrops() {
  while (g_run.nextDrop < g_script.drops.size() && g_script.drops[g_run.nextDrop].frame <= g_run.frame) {
    const DroppedFile& drop = g_script.drops[g_run.nextDrop];
    ++g_run.nextDrop;
    if (!StaysInside(drop.path)) {
      RunnerError(("drop: " + PrintableText(drop.path.data(), drop.path.size()) +
                   " lies outside the working folder").c_str());
    }
    if (!QueueDroppedFile(drop.path.c_str())) {
      RunnerError("drop: more files dropped at once than the window keeps");
    }
  }
}

}  // namespace headless_detail
