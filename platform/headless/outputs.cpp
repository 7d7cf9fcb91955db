// The runner's limits: where a run may write and how, how long it may go, what reaches the terminal.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/stage_file.h"
#include "common/stage_set.h"
#include "common/working_folder.h"
#include "platform/headless/headless_internal.h"

namespace headless_detail {

Limits g_limits;

namespace {

// Splits a relative path into its names; false on an absolute path, an empty name or `..`.
bool RelativeNames(const std::string& path, std::vector<std::string>& names) {
  if (path.empty() || path[0] == '/') return false;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    const std::size_t slash = path.find('/', pos);
    const std::size_t end = slash == std::string::npos ? path.size() : slash;
    const std::string name = path.substr(pos, end - pos);
    if (name == "..") return false;
    if (!name.empty() && name != ".") names.push_back(name);
    if (slash == std::string::npos) break;
    pos = slash + 1;
  }
  return !names.empty();
}

bool EndsWithIgnoringCase(const std::string& name, const char* suffix) {
  const std::size_t n = std::strlen(suffix);
  return name.size() > n && strcasecmp(name.c_str() + name.size() - n, suffix) == 0;
}

// Whether the names, a path inside the working folder, are one of the player's files: the save file, the sets'
// progress file, a stage or set file of the stage folder, the assets (the folder with everything in it, its
// archive, the start-up music).
bool PlayersFile(const std::vector<std::string>& names) {
  const std::string& first = names.front();
  if (first == kAssetFolderName) return true;
  if (first == kStageFolder) {
    return names.size() > 1 &&
           (EndsWithIgnoringCase(names.back(), kStageFileExtension) || EndsWithIgnoringCase(names.back(), kSetExtension));
  }
  return names.size() == 1 && (first == kSaveFileName || first == kSetProgressFileName ||
                               first == kAssetArchiveName || first == kStartMusicName);
}

// Whether `path`, its links and `..` followed as far as they exist, leads to one of the player's files of the
// current folder (a name the words alone do not show: `/abs/working/セーブデータ.pack`, `sub/../エディタデータ/a.dat`).
bool ReachesPlayersFile(const std::string& path) {
  char here[PATH_MAX];
  if (realpath(".", here) == nullptr) return false;
  char resolved[PATH_MAX];
  std::string where;
  if (realpath(path.c_str(), resolved) != nullptr) {
    where = resolved;
  } else {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    if (realpath(folder.c_str(), resolved) == nullptr) return false;  // nothing there to replace
    where = std::string(resolved) + "/" + path.substr(slash == std::string::npos ? 0 : slash + 1);
  }
  const std::string inside = std::string(here) + "/";
  if (where.compare(0, inside.size(), inside) != 0) return false;
  std::vector<std::string> names;
  return RelativeNames(where.substr(inside.size()), names) && PlayersFile(names);
}

}  // namespace

bool DropNameAllowed(const std::string& path) {
  std::vector<std::string> names;
  return RelativeNames(path, names);
}

const char* OutputNameProblem(const std::string& path) {
  std::vector<std::string> names;
  const bool relative = RelativeNames(path, names);
  if (g_limits.confined && !relative) return "outputs are named inside the current folder (a relative path without ..)";
  if ((relative && PlayersFile(names)) || ReachesPlayersFile(path)) {
    return "outputs never replace the save file, the set progress file, a stage or set file or the assets";
  }
  return nullptr;
}

std::FILE* OpenOutputFile(const char* path) {
  // Non-blocking: a FIFO without a reader fails at once instead of holding the run.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  int fd = -1;
  if (!g_limits.confined) {
    fd = open(path, flags, 0644);
  } else {
    std::vector<std::string> names;
    if (!RelativeNames(path, names)) {
      errno = EACCES;
      return nullptr;
    }
    int folder = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (std::size_t i = 0; folder >= 0 && i + 1 < names.size(); ++i) {
      const int next = openat(folder, names[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      const int saved = errno;
      close(folder);
      folder = next;
      errno = saved;
    }
    if (folder < 0) return nullptr;
    fd = openat(folder, names.back().c_str(), flags | O_NOFOLLOW, 0644);
    const int saved = errno;
    close(folder);
    errno = saved;
  }
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    // Under confinement a device, a FIFO with a reader or a socket is nobody's output file.
    if (g_limits.confined || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
      close(fd);
      errno = EINVAL;
      return nullptr;
    }
  } else if (ftruncate(fd, 0) != 0) {
    close(fd);
    return nullptr;
  }
  // Writes may block again now that the file is known.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* f = fdopen(fd, "wb");
  if (f == nullptr) close(fd);
  return f;
}

}  // namespace headless_detail

using namespace headless_detail;

void HeadlessConfineOutputs(bool confined) { g_limits.confined = confined; }

void HeadlessSetFrameCap(int frames) { g_limits.frameCap = frames > 0 ? frames : kFrameCap; }

int HeadlessScriptCloseFrame() {
  return g_script.laterCloses.empty() ? g_script.closeFrame : g_script.laterCloses.back();
}
