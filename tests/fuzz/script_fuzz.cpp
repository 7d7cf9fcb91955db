// libFuzzer target: any bytes as a replay script, read by the headless backend's script loader.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/headless/headless.h"
#include "platform/headless/headless_internal.h"
#include "tests/fuzz/scratch_folder.h"

namespace {


int g_scriptFd = -1;
char g_scriptPath[64];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // An `events` line creates its file: the scratch folder keeps those away from the source tree.
  fuzz_scratch::MakeScratchFolder("script");
  // The loader reads a path; an in-memory file spares the disk a write per run.
  g_scriptFd = memfd_create("script", 0);
  if (g_scriptFd < 0) std::abort();
  std::snprintf(g_scriptPath, sizeof g_scriptPath, "/proc/self/fd/%d", g_scriptFd);
  fuzz_scratch::LeaveScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A script may name any file for its event log; one that could leave the scratch folder is not run.
  if (memmem(data, size, "events", 6) != nullptr && (memchr(data, '/', size) != nullptr)) return 0;
  fuzz_scratch::EnterScratchFolder();
  if (ftruncate(g_scriptFd, 0) != 0 || pwrite(g_scriptFd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();

  char error[512];
  error[0] = 'x';
  const bool ok = HeadlessLoadScript(g_scriptPath, error, static_cast<int>(sizeof error));
  // A refused script always says why; an accepted one says nothing.
  if (ok != (error[0] == '\0')) std::abort();
  if (ok) {
    using headless_detail::g_script;
    for (std::size_t i = 1; i < g_script.inputs.size(); ++i) {
      if (g_script.inputs[i - 1].frame > g_script.inputs[i].frame) std::abort();
    }
    for (const headless_detail::InputChange& c : g_script.inputs) {
      if (c.kind == headless_detail::InputKind::kKey && (c.a < 0 || c.a > 255)) std::abort();
    }
    if (!g_script.eventsPath.empty()) std::remove(g_script.eventsPath.c_str());
  }
  HeadlessReset();
  fuzz_scratch::LeaveScratchFolder();
  return 0;
}
