// The SDL backend's single-instance lock: the game and the editor share one, so only one of them runs at a time.
//
// The lock lives where no other user can create or hold it: the user's runtime folder when it is set and
// private, else the user's own state folder ($XDG_STATE_HOME, or ~/.local/state, then nubera-shooter/). A
// shared folder such as /tmp would let anyone who makes the file first keep the player out. Folders are
// walked one name at a time, so a path of any length works.
//
// Where that lock lives follows the environment, so two starts with different environments would not meet
// there. The working folder itself is locked too (flock on the folder, no file made in it): whatever the
// environment holds, two programs never run at once on one save file and stage folder.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/sdl/sdl_internal.h"

namespace sdl_detail {

namespace {

constexpr const char* kRuntimeLockName = "nubera-shooter.lock";
constexpr const char* kStateFolderName = "nubera-shooter";
constexpr const char* kStateLockName = "instance.lock";

// Opens an absolute folder path one component at a time; -1 when it cannot be opened. With `create`, missing
// folders are made, private to the user.
int OpenFolder(const std::string& path, bool create) {
  if (path.empty() || path[0] != '/') return -1;
  int fd = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  std::size_t pos = 0;
  while (fd >= 0 && pos < path.size()) {
    while (pos < path.size() && path[pos] == '/') ++pos;
    const std::size_t end = path.find('/', pos);
    const std::string name = path.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? path.size() : end;
    if (name.empty()) break;
    if (create) mkdirat(fd, name.c_str(), 0700);
    const int next = openat(fd, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    fd = next;
  }
  return fd;
}

// A folder only this user can put files in.
bool Private(int folder) {
  struct stat st;
  return fstat(folder, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 022) == 0;
}

// The private folder for the lock and the lock's name in it; -1 when there is none (and why in `why`).
int LockFolder(std::string& folderPath, const char*& lockName, std::string& why) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    const int fd = OpenFolder(runtime, false);
    if (fd >= 0 && Private(fd)) {
      folderPath = runtime;
      lockName = kRuntimeLockName;
      return fd;
    }
    if (fd >= 0) close(fd);
  }
  std::string state;
  const char* stateHome = std::getenv("XDG_STATE_HOME");
  if (stateHome != nullptr && stateHome[0] == '/') {
    state = stateHome;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
      const passwd* pw = getpwuid(getuid());
      home = pw != nullptr ? pw->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] != '/') {
      why = "no runtime folder (XDG_RUNTIME_DIR) and no home folder to keep it in";
      return -1;
    }
    state = std::string(home) + "/.local/state";
  }
  folderPath = state + "/" + kStateFolderName;
  lockName = kStateLockName;
  const int fd = OpenFolder(folderPath, true);
  if (fd < 0) {
    why = folderPath + ": " + std::strerror(errno);
    return -1;
  }
  if (!Private(fd)) {
    close(fd);
    why = folderPath + ": the folder is not the user's own, or others may write to it";
    return -1;
  }
  return fd;
}

}  // namespace

bool TakeInstanceLock() {
  std::string folderPath;
  const char* lockName = nullptr;
  std::string why;
  const int folder = LockFolder(folderPath, lockName, why);
  if (folder < 0) {
    Complain("no place for the instance lock", why.c_str());
    return false;
  }
  const std::string lockPath = folderPath + "/" + lockName;
  // O_NOFOLLOW: a link put in place of the lock must not send it elsewhere.
  const int fd = openat(folder, lockName, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  const int openError = errno;
  close(folder);
  if (fd < 0) {
    Complain("cannot open the instance lock", (lockPath + ": " + std::strerror(openError)).c_str());
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
    Complain("the instance lock is not the user's own file", lockPath.c_str());
    close(fd);
    return false;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      Complain("the game or the editor is already running", "");
    } else {
      Complain("cannot take the instance lock", (lockPath + ": " + std::strerror(errno)).c_str());
    }
    close(fd);
    return false;
  }
  // Only a folder lock that another program holds refuses the start: a file system without flock on
  // folders leaves the user-wide lock alone in charge.
  const int work = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (work >= 0 && flock(work, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    close(work);
    if (held) {
      Complain("the game or the editor is already running", "in this working folder");
      close(fd);
      return false;
    }
  } else if (work >= 0) {
    State().run.folderLockFd = work;
  }
  State().run.lockFd = fd;
  return true;
}

void ReleaseInstanceLock() {
  SdlRunState& run = State().run;
  if (run.lockFd >= 0) {
    close(run.lockFd);
    run.lockFd = -1;
  }
  if (run.folderLockFd >= 0) {
    close(run.folderLockFd);
    run.folderLockFd = -1;
  }
}

}  // namespace sdl_detail
