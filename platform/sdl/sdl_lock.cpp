// The SDL backend's single-instance lock: the game and the editor share one, so only one of them runs at a time.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/sdl/sdl_internal.h"

namespace sdl_detail {

bool TakeInstanceLock() {
  char path[512];
  const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
  if (runtimeDir != nullptr && runtimeDir[0] == '/' && access(runtimeDir, W_OK) == 0) {
    std::snprintf(path, sizeof path, "%s/nubera-shooter.lock", runtimeDir);
  } else {
    std::snprintf(path, sizeof path, "/tmp/nubera-shooter-%u.lock", static_cast<unsigned>(getuid()));
  }
  // O_NOFOLLOW: in a shared /tmp another user's symlink must not redirect us.
  const int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    Complain("cannot open the instance lock", path);
    return false;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      Complain("the game or the editor is already running", "");
    } else {
      Complain("cannot take the instance lock", path);
    }
    close(fd);
    return false;
  }
  State().lockFd = fd;
  return true;
}

void ReleaseInstanceLock() {
  SdlState& s = State();
  if (s.lockFd >= 0) {
    close(s.lockFd);
    s.lockFd = -1;
  }
}

}  // namespace sdl_detail
