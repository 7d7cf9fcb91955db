// The SDL backend's single-instance locks: the game and the editor share them, so only one of them runs at a
// time for the user, and only one in a working folder.
//
// Every lock is a file of the user's own in a folder only the user can write: the user's runtime folder when
// it is set and private, else the user's own state folder ($XDG_STATE_HOME, or ~/.local/state, then
// nubera-shooter/). A shared folder such as /tmp, or the working folder itself (any user who can read a folder
// can flock it), would let another user keep the player out. Folders are walked one name at a time, so a path
// of any length works.
//
// The user-wide lock follows the environment, so two starts with different runtime or home folders would not
// meet there. The working folder has a lock of its own, named by the folder's device and inode, in the state
// folder of the home the password database gives the account, which no environment variable changes: two
// programs of the user never run at once on one save file and stage folder. It is removed when the program
// ends, so the state folder does not fill with the locks of folders long gone.
//
// Each lock holds the id of the process that took it, so a refused start says who holds it.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

// The user's runtime folder when it is set and private; -1 otherwise.
int PrivateRuntimeFolder(std::string& folderPath) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] != '/') return -1;
  const int fd = OpenFolder(runtime, false);
  if (fd >= 0 && Private(fd)) {
    folderPath = runtime;
    return fd;
  }
  if (fd >= 0) close(fd);
  return -1;
}

// The programs' folder in the state folder `state`, made when missing; -1 (and why in `why`) when it cannot be
// opened or is not private.
int PrivateFolderIn(const std::string& state, std::string& folderPath, std::string& why) {
  folderPath = state + "/" + kStateFolderName;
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

// The user's home folder as the password database names it, whatever the environment says; empty when none.
std::string AccountHome() {
  const passwd* pw = getpwuid(getuid());
  return pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/' ? pw->pw_dir : "";
}

// The user's own state folder of the programs ($XDG_STATE_HOME, else $HOME/.local/state, else the account's),
// made when missing; -1 (and why in `why`) when there is none or it is not private.
int PrivateStateFolder(std::string& folderPath, std::string& why) {
  std::string state;
  const char* stateHome = std::getenv("XDG_STATE_HOME");
  if (stateHome != nullptr && stateHome[0] == '/') {
    state = stateHome;
  } else {
    const char* home = std::getenv("HOME");
    const std::string account = AccountHome();
    if (home == nullptr || home[0] != '/') home = account.empty() ? nullptr : account.c_str();
    if (home == nullptr) {
      why = "no runtime folder (XDG_RUNTIME_DIR) and no home folder to keep it in";
      return -1;
    }
    state = std::string(home) + "/.local/state";
  }
  return PrivateFolderIn(state, folderPath, why);
}

// Why a lock could not be taken, in words for stderr.
struct LockRefusal {
  bool held = false;  // another process holds it (else something failed: `why`)
  std::string why;
};

// Opens `name` in `folder` (private, the user's), takes it under flock and writes this process's id into it.
// -1 when that fails, with the reason in `refusal`. With `removable`, the lock may have been removed by its
// last holder between the open and the flock: the name is checked to be the file locked, else tried again.
int TakeLockFile(int folder, const std::string& folderPath, const char* name, bool removable,
                 LockRefusal& refusal) {
  const std::string lockPath = folderPath + "/" + name;
  for (int attempt = 0; attempt < 8; ++attempt) {
    // O_NOFOLLOW: a link put in place of the lock must not send it elsewhere.
    const int fd = openat(folder, name, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      refusal.why = "cannot open the lock " + lockPath + ": " + std::strerror(errno);
      return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
      refusal.why = "the lock " + lockPath + " is not the user's own file";
      close(fd);
      return -1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      if (error == EWOULDBLOCK) {
        char text[32] = {};
        const ssize_t n = pread(fd, text, sizeof text - 1, 0);
        const long pid = n > 0 ? std::strtol(text, nullptr, 10) : 0;
        refusal.held = true;
        refusal.why = pid > 0 ? "process " + std::to_string(pid) + " holds the lock " + lockPath
                              : "another process holds the lock " + lockPath;
      } else {
        refusal.why = "cannot take the lock " + lockPath + ": " + std::strerror(error);
      }
      close(fd);
      return -1;
    }
    struct stat named;
    if (removable && (fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != st.st_dev ||
                      named.st_ino != st.st_ino)) {
      close(fd);  // the lock its last holder removed: the name now belongs to a newer one
      continue;
    }
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%ld\n", static_cast<long>(getpid()));
    if (ftruncate(fd, 0) != 0 || pwrite(fd, text, static_cast<std::size_t>(n), 0) != n) {
      // The id is only for the message of a refused start: the lock holds without it.
    }
    return fd;
  }
  refusal.why = "the lock " + lockPath + " keeps changing";
  return -1;
}

// The working folder's lock: "folder-<device>-<inode>.lock" in the state folder of the account's home (the
// password database's, so no environment variable moves it), else of $XDG_STATE_HOME or $HOME, else in the
// runtime folder.
// False only when another program holds it; a place or file system that cannot keep it leaves the user-wide
// lock alone in charge.
bool TakeFolderLock(SdlRunState& run) {
  struct stat work;
  if (stat(".", &work) != 0) return true;
  std::string folderPath;
  std::string why;
  const std::string account = AccountHome();
  int folder = account.empty() ? -1 : PrivateFolderIn(account + "/.local/state", folderPath, why);
  if (folder < 0) folder = PrivateStateFolder(folderPath, why);
  if (folder < 0) folder = PrivateRuntimeFolder(folderPath);
  if (folder < 0) return true;
  std::snprintf(run.folderLockName, sizeof run.folderLockName, "folder-%llx-%llx.lock",
                static_cast<unsigned long long>(work.st_dev), static_cast<unsigned long long>(work.st_ino));
  LockRefusal refusal;
  const int fd = TakeLockFile(folder, folderPath, run.folderLockName, true, refusal);
  if (fd < 0) {
    close(folder);
    if (refusal.held) Complain("the game or the editor is already running in this working folder", refusal.why.c_str());
    return !refusal.held;
  }
  run.folderLockFd = fd;
  run.folderLockFolderFd = folder;
  return true;
}

}  // namespace

bool TakeInstanceLock() {
  std::string folderPath;
  const char* lockName = kRuntimeLockName;
  std::string why;
  int folder = PrivateRuntimeFolder(folderPath);
  if (folder < 0) {
    lockName = kStateLockName;
    folder = PrivateStateFolder(folderPath, why);
  }
  if (folder < 0) {
    Complain("no place for the instance lock", why.c_str());
    return false;
  }
  LockRefusal refusal;
  const int fd = TakeLockFile(folder, folderPath, lockName, false, refusal);
  close(folder);
  if (fd < 0) {
    Complain(refusal.held ? "the game or the editor is already running" : "no instance lock", refusal.why.c_str());
    return false;
  }
  SdlRunState& run = State().run;
  if (!TakeFolderLock(run)) {
    close(fd);
    return false;
  }
  run.lockFd = fd;
  return true;
}

void ReleaseInstanceLock() {
  SdlRunState& run = State().run;
  if (run.lockFd >= 0) {
    close(run.lockFd);
    run.lockFd = -1;
  }
  if (run.folderLockFd >= 0) {
    // Removed while still held, so a start that opened it meanwhile sees the name gone and makes its own.
    unlinkat(run.folderLockFolderFd, run.folderLockName, 0);
    close(run.folderLockFd);
    run.folderLockFd = -1;
  }
  if (run.folderLockFolderFd >= 0) {
    close(run.folderLockFolderFd);
    run.folderLockFolderFd = -1;
  }
}

}  // namespace sdl_detail
