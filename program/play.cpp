// --play FILE: the window shows a recording as it was played, 60 pictures a second. The replay runner beside
// the program plays it (nubera-replay --frames) in a scratch copy of what a replay reads of the working folder
// and hands over every picture it shows; the player's own files are never written.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/printable_text.h"
#include "common/stage_file.h"
#include "common/stage_set.h"
#include "common/working_folder.h"
#include "platform/platform.h"
#include "program/command_line.h"
#include "ui/ui_text.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Only read by a replay, so linked rather than copied.
constexpr const char* kLinkedNames[] = {kAssetFolderName, kAssetArchiveName, kStartMusicName};
constexpr const char* kScratchPrefix = "nubera-play-";
// A replay reads the save file's first 16 bytes, a stage file's first 1452, a set file and the sets' progress
// file whole up to their largest size: more is never copied (one byte more of a set, so a longer one is still
// refused as too long).
constexpr std::size_t kSaveBytesCopied = 4096;
constexpr std::size_t kSetBytesCopied = kSetFileMaxBytes + 1;
constexpr std::size_t kSetProgressBytesCopied = 65536;
constexpr int kMostStageFilesCopied = 4096;
// How long a frame of the window waits for the rest of the picture being handed over.
constexpr std::int64_t kPictureWaitNs = 12000000;

std::int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// `name` of the working folder as a path a copy may read: itself, or where its link leads when that lies
// inside the working folder. Empty when it is missing or leads outside.
fs::path InsideWorkingFolder(const fs::path& work, const fs::path& name) {
  std::error_code ec;
  const fs::path real = fs::canonical(work / name, ec);
  if (ec) return {};
  const fs::path rel = real.lexically_relative(work);
  if (rel.empty() || *rel.begin() == "..") return {};
  return real;
}

// Copies at most `most` bytes of the regular file `from` to a new file `to`, with its time of last change (the
// name prompts sort by it). Opened without blocking: a FIFO is never waited for. False when `from` is not a
// regular file or the copy failed.
bool CopyRegularFile(const fs::path& from, const fs::path& to, std::size_t most) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
  if (in < 0) return false;
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return false;
  }
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool ok = out >= 0;
  static char buffer[1 << 14];
  std::size_t left = most;
  while (ok && left > 0) {
    const ssize_t n = read(in, buffer, left < sizeof buffer ? left : sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    for (ssize_t done = 0; ok && done < n;) {
      const ssize_t w = write(out, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      ok = w > 0;
      done += w > 0 ? w : 0;
    }
    left -= static_cast<std::size_t>(n);
  }
  if (out >= 0) {
    const timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(out, times);
    ok = close(out) == 0 && ok;
  }
  close(in);
  return ok;
}

// The folder of the recording's own copy in the scratch folder, beside what a replay reads: the copy keeps the
// recording's file name, so the runner's messages name it.
constexpr const char* kRecordingCopyFolder = ".recording";

// Copies the recording into the scratch folder, counting the bytes as they are read: a recording that grows
// while it is read (another user's, in /tmp) or whose size the folder misreports is cut off past the bound,
// not read on. Returns 0 when copied, 2 when larger than the bound, 1 when it cannot be read (errno set).
int CopyRecording(const fs::path& from, const fs::path& to) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (in < 0) return 1;
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    errno = EINVAL;
    return 1;
  }
  if (st.st_size > kMostPlayedRecordingBytes) {
    close(in);
    return 2;
  }
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  int result = out >= 0 ? 0 : 1;
  static char buffer[1 << 14];
  long long total = 0;
  while (result == 0) {
    // Whole buffers only: some files (in /proc) refuse reads of odd lengths.
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) result = 1;
    if (n <= 0) break;
    total += n;
    if (total > kMostPlayedRecordingBytes) {
      result = 2;
      break;
    }
    for (ssize_t done = 0; result == 0 && done < n;) {
      const ssize_t w = write(out, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) result = 1;
      done += w > 0 ? w : 0;
    }
  }
  const int error = errno;
  if (out >= 0 && close(out) != 0 && result == 0) result = 1;
  close(in);
  errno = error;
  return result;
}

// The scratch copy: the save file, the sets' progress and the stage folder's stage and set files (their leading
// bytes, which is all a replay reads), the assets linked. Nothing else is looked at, so a FIFO, a socket, a huge or sparse file or a
// link leading out of the working folder is never opened. False with the reason in `problem`.
bool MakeScratchCopy(const fs::path& scratch, std::string& problem) {
  std::error_code ec;
  const fs::path work = fs::current_path(ec);
  if (ec) return problem = "no working folder: " + ec.message(), false;
  for (const char* name : kLinkedNames) {
    std::error_code one;
    if (!fs::exists(work / name, one)) continue;
    const fs::path target = fs::canonical(work / name, one);
    if (!one) fs::create_symlink(target, scratch / name, one);
    if (one) return problem = (work / name).string() + " not linked: " + one.message(), false;
  }
  const fs::path save = InsideWorkingFolder(work, kSaveFileName);
  if (!save.empty() && fs::is_regular_file(save, ec) &&
      !CopyRegularFile(save, scratch / kSaveFileName, kSaveBytesCopied)) {
    return problem = save.string() + " not copied: " + std::strerror(errno), false;
  }
  const fs::path progress = InsideWorkingFolder(work, kSetProgressFileName);
  if (!progress.empty() && fs::is_regular_file(progress, ec) &&
      !CopyRegularFile(progress, scratch / kSetProgressFileName, kSetProgressBytesCopied)) {
    return problem = progress.string() + " not copied: " + std::strerror(errno), false;
  }
  const fs::path stages = InsideWorkingFolder(work, kStageFolder);
  if (stages.empty() || !fs::is_directory(stages, ec)) return true;
  if (mkdir((scratch / kStageFolder).c_str(), 0700) != 0) {
    return problem = "no stage folder in the scratch copy: " + std::string(std::strerror(errno)), false;
  }
  DIR* dir = opendir(stages.c_str());
  if (dir == nullptr) return true;  // as the programs see it: a stage folder that lists nothing
  int copied = 0;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || name.find('/') != std::string::npos) continue;
    if (copied == kMostStageFilesCopied) break;
    // Not a regular file (checked on the open descriptor): left out.
    const bool isSet = name.size() > std::strlen(kSetExtension) && name.ends_with(kSetExtension);
    if (CopyRegularFile(stages / name, scratch / kStageFolder / name, isSet ? kSetBytesCopied : kStageFileBytes)) {
      ++copied;
    }
  }
  closedir(dir);
  return true;
}

// The scratch folders of earlier --play runs whose program is gone (killed before it could clean up):
// "nubera-play-<pid>-XXXXXX" of this user in `tmp`.
void RemoveLeftoverScratch(const std::string& tmp) {
  DIR* dir = opendir(tmp.c_str());
  if (dir == nullptr) return;
  const std::size_t prefix = std::strlen(kScratchPrefix);
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strncmp(name, kScratchPrefix, prefix) != 0) continue;
    char* end = nullptr;
    const long pid = std::strtol(name + prefix, &end, 10);
    if (pid <= 0 || end == name + prefix || *end != '-') continue;
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    const std::string path = tmp + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) continue;
    std::error_code ec;
    fs::remove_all(path, ec);  // removes links, never what they lead to
  }
  closedir(dir);
}

std::uint32_t g_picture[kScreenWidth * kScreenHeight];

// Reads what the pipe holds of the picture being received, without waiting. Returns 1 when the picture is
// whole, 0 when more is to come, -1 when the runner closed the pipe (it ended).
int ReadPicturePart(int fd, std::size_t& have) {
  auto* bytes = reinterpret_cast<unsigned char*>(g_picture);
  while (have < sizeof g_picture) {
    const ssize_t n = read(fd, bytes + have, sizeof g_picture - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return 0;
    if (n <= 0) return -1;
    have += static_cast<std::size_t>(n);
  }
  have = 0;
  return 1;
}

}  // namespace

int PlayRecording(const char* path, const ProgramInfo& info) {
  // From here on an end signal ends the playing the ordinary way: runner stopped, scratch folder removed.
  WatchEndSignals();
  std::error_code ec;
  const fs::path script = fs::absolute(path, ec);
  if (ec || !fs::is_regular_file(script, ec)) {
    std::fprintf(stderr, "%s: --play: %s is not a recording\n", info.command, PrintableText(path).c_str());
    return 2;
  }
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  const fs::path runner = self.parent_path() / "nubera-replay";
  if (ec || access(runner.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "%s: --play needs nubera-replay beside the program (%s)\n", info.command, runner.c_str());
    return 1;
  }
  const char* tmpEnv = std::getenv("TMPDIR");
  const std::string tmp = tmpEnv != nullptr && tmpEnv[0] == '/' ? tmpEnv : "/tmp";
  RemoveLeftoverScratch(tmp);
  std::string templ = tmp + "/" + kScratchPrefix + std::to_string(getpid()) + "-XXXXXX";
  if (mkdtemp(templ.data()) == nullptr) {
    std::fprintf(stderr, "%s: --play: no scratch folder: %s\n", info.command, std::strerror(errno));
    return 1;
  }
  const fs::path scratch = templ;
  std::string problem;
  int code = 0;
  pid_t child = -1;
  int pipeFds[2] = {-1, -1};
  const fs::path copy = fs::path(kRecordingCopyFolder) / script.filename();
  errno = 0;
  const int copied = mkdir((scratch / kRecordingCopyFolder).c_str(), 0700) == 0 ? CopyRecording(script, scratch / copy) : 1;
  if (copied == 2) {
    std::fprintf(stderr, "%s: --play: the recording is larger than %lld MB: not played\n", info.command,
                 kMostPlayedRecordingBytes >> 20);
    code = 2;
  } else if (copied != 0) {
    std::fprintf(stderr, "%s: --play: %s cannot be read: %s\n", info.command, PrintableText(path).c_str(),
                 std::strerror(errno));
    code = 1;
  } else if (!MakeScratchCopy(scratch, problem)) {
    std::fprintf(stderr, "%s: --play: %s\n", info.command, problem.c_str());
    code = 1;
  } else if (EndSignalReceived()) {
    code = 0;  // ended before anything was shown
  } else if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    std::fprintf(stderr, "%s: --play: %s\n", info.command, std::strerror(errno));
    code = 1;
  } else {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, scratch.c_str());
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    // The runner starts with the default answer to the end signals, whatever this program set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGALRM, SIGPIPE}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    std::string runnerPath = runner.string();
    std::string program = info.replayName != nullptr ? info.replayName : "game";
    std::string framesOption = "--frames";
    std::string scriptPath = copy.string();
    char* argv[] = {runnerPath.data(), framesOption.data(), program.data(), scriptPath.data(), nullptr};
    const int spawned = posix_spawn(&child, runnerPath.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
      std::fprintf(stderr, "%s: --play: %s cannot start: %s\n", info.command, runnerPath.c_str(),
                   std::strerror(spawned));
      child = -1;
      code = 1;
    } else {
      fcntl(pipeFds[0], F_SETFL, fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
      fcntl(pipeFds[0], F_SETPIPE_SZ, static_cast<int>(sizeof g_picture));  // a whole picture at once, where allowed
    }
  }
  bool runnerEnded = false;
  if (code == 0 && child > 0) {
    if (PlatformInit() != 0) {
      code = 1;
    } else {
      std::string title = std::string(ui::Text(info.title)) + ui::Text(ui::TextId::kPlayingTitleOpen) +
                          script.filename().string() + ui::Text(ui::TextId::kPlayingTitleClose);
      SetWindowTitle(title.c_str());
      SetWindowIcon(101);
      // Each frame shows the runner's newest whole picture, or the last one again while the runner works
      // (parsing a long script, a long wait in a frame): the window never waits for it, so Escape, the
      // window's close and the end signals are seen at once.
      std::size_t have = 0;
      while (ProcessMessage() == 0 && IsKeyDown(Key::kEscape) == 0 && !EndSignalReceived()) {
        int got = ReadPicturePart(pipeFds[0], have);
        // The rest of a picture the runner is handing over is waited for, a little: a frame's time at most.
        const std::int64_t deadline = MonotonicNs() + kPictureWaitNs;
        while (got == 0) {
          const std::int64_t left = deadline - MonotonicNs();
          if (left <= 0) break;
          pollfd ready{pipeFds[0], POLLIN, 0};
          poll(&ready, 1, static_cast<int>(left / 1000000 + 1));
          got = ReadPicturePart(pipeFds[0], have);
        }
        if (got < 0) {
          runnerEnded = true;
          break;
        }
        if (got > 0) std::memcpy(CanvasPixels(), g_picture, sizeof g_picture);
        FlipScreen();
      }
      PlatformEnd();
    }
  }
  if (pipeFds[0] >= 0) close(pipeFds[0]);
  if (child > 0) {
    // A runner that has not ended by itself is stopped: it may be inside a frame that never ends.
    if (!runnerEnded) kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (runnerEnded && WIFSIGNALED(status)) {
      std::fprintf(stderr, "%s: --play: the replay runner ended by signal %d (%s); the recording was not played to its end\n",
                   info.command, WTERMSIG(status), strsignal(WTERMSIG(status)));
      code = 1;
    } else if (runnerEnded && WIFEXITED(status) && WEXITSTATUS(status) == 2) {
      // The runner's own failure (a refused script) is the playing's.
      code = 2;
    }
  }
  fs::remove_all(scratch, ec);
  return code;
}
