// --play FILE: the window shows a recording as it was played, 60 pictures a second. The replay runner beside
// the program plays it (nubera-replay --frames) in a scratch copy of the working folder and hands over every
// picture it shows; the player's own files are never written.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/command_line.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/shared/shared.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr const char* kAssetNames[] = {"イメージパック", "イメージパック.pack"};

// The scratch copy of the working folder: every file and folder copied, but the assets, which are only read,
// linked. False with the reason in `problem`.
bool MakeScratchCopy(const fs::path& scratch, std::string& problem) {
  std::error_code ec;
  const fs::path work = fs::current_path(ec);
  if (ec) return problem = "no working folder: " + ec.message(), false;
  for (const fs::directory_entry& entry : fs::directory_iterator(work, ec)) {
    const fs::path name = entry.path().filename();
    bool asset = false;
    for (const char* a : kAssetNames) asset = asset || name == fs::path(a);
    std::error_code one;
    if (asset) {
      fs::create_symlink(fs::canonical(entry.path(), one), scratch / name, one);
    } else {
      fs::copy(entry.path(), scratch / name, fs::copy_options::recursive | fs::copy_options::copy_symlinks, one);
    }
    if (one) return problem = entry.path().string() + " not copied: " + one.message(), false;
  }
  if (ec) return problem = "the working folder cannot be read: " + ec.message(), false;
  return true;
}

// Reads exactly `size` bytes; false at the end of the stream or on an error.
bool ReadWhole(int fd, void* buffer, std::size_t size) {
  auto* p = static_cast<unsigned char*>(buffer);
  while (size > 0) {
    const ssize_t n = read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::uint32_t g_picture[kScreenWidth * kScreenHeight];

}  // namespace

int PlayRecording(const char* path, const ProgramInfo& info) {
  std::error_code ec;
  const fs::path script = fs::absolute(path, ec);
  if (ec || !fs::is_regular_file(script, ec)) {
    std::fprintf(stderr, "%s: --play: %s is not a recording\n", info.command, path);
    return 2;
  }
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  const fs::path runner = self.parent_path() / "nubera-replay";
  if (ec || access(runner.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "%s: --play needs nubera-replay beside the program (%s)\n", info.command, runner.c_str());
    return 1;
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/nubera-play-XXXXXX";
  if (mkdtemp(templ.data()) == nullptr) {
    std::fprintf(stderr, "%s: --play: no scratch folder: %s\n", info.command, std::strerror(errno));
    return 1;
  }
  const fs::path scratch = templ;
  std::string problem;
  int code = 0;
  pid_t child = -1;
  int pipeFds[2] = {-1, -1};
  if (!MakeScratchCopy(scratch, problem)) {
    std::fprintf(stderr, "%s: --play: %s\n", info.command, problem.c_str());
    code = 1;
  } else if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    std::fprintf(stderr, "%s: --play: %s\n", info.command, std::strerror(errno));
    code = 1;
  } else {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, scratch.c_str());
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    std::string runnerPath = runner.string();
    std::string program = info.replayName != nullptr ? info.replayName : "game";
    std::string framesOption = "--frames";
    std::string scriptPath = script.string();
    char* argv[] = {runnerPath.data(), framesOption.data(), program.data(), scriptPath.data(), nullptr};
    const int spawned = posix_spawn(&child, runnerPath.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
      std::fprintf(stderr, "%s: --play: %s cannot start: %s\n", info.command, runnerPath.c_str(),
                   std::strerror(spawned));
      child = -1;
      code = 1;
    }
  }
  if (code == 0) {
    if (PlatformInit() != 0) {
      code = 1;
    } else {
      std::string title = std::string(info.title) + "（再生: " + script.filename().string() + "）";
      SetWindowTitle(title.c_str());
      SetWindowIcon(101);
      // One picture a frame as the runner shows it; Escape or the window's close stop the playing.
      while (ProcessMessage() == 0 && IsKeyDown(Key::kEscape) == 0) {
        if (!ReadWhole(pipeFds[0], g_picture, sizeof g_picture)) break;
        std::memcpy(CanvasPixels(), g_picture, sizeof g_picture);
        FlipScreen();
      }
      PlatformEnd();
    }
  }
  if (pipeFds[0] >= 0) close(pipeFds[0]);
  if (child > 0) {
    kill(child, SIGTERM);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The runner's own failure (a refused script) is the playing's; a runner stopped by us is not.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2) code = 2;
  }
  fs::remove_all(scratch, ec);
  return code;
}
