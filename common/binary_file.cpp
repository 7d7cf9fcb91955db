// Binary record files: regular files only, replaced by rename so a failure never leaves half a file.
#include "common/binary_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kTemporaryMark = ".tmp";

bool WriteAll(int fd, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The folder that holds `path` ("." for a bare name).
bool FolderOf(const char* path, char* folder, std::size_t size) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return std::snprintf(folder, size, ".") > 0;
  const std::size_t length = slash == path ? 1 : static_cast<std::size_t>(slash - path);
  if (length + 1 > size) return false;
  std::memcpy(folder, path, length);
  folder[length] = '\0';
  return true;
}

// "<path>.tmp<pid>-<16 hex digits>": a name no other user can guess and plant a link at in advance.
bool TemporaryName(const char* path, char* name, std::size_t size) {
  std::uint64_t random = 0;
  if (getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return false;
  const int n = std::snprintf(name, size, "%s%s%ld-%016llx", path, kTemporaryMark, static_cast<long>(getpid()),
                              static_cast<unsigned long long>(random));
  return n > 0 && static_cast<std::size_t>(n) < size;
}

// A file open for writing whose contents become `path` by a rename of `linked`.
struct PendingFile {
  int fd = -1;
  char linked[4096] = "";  // empty while the file has no name
};

// A file without a name in the folder of `path`: a crash before the rename leaves nothing behind.
bool OpenNameless(const char* path, PendingFile& file) {
  char folder[4096];
  if (!FolderOf(path, folder, sizeof folder)) return false;
  file.fd = open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  return file.fd >= 0;
}

// Gives the nameless file a fresh name beside `path`. linkat never replaces or follows what is at the new
// name: a link planted there makes it fail, and another name is tried.
bool NameIt(const char* path, PendingFile& file) {
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", file.fd);
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (!TemporaryName(path, file.linked, sizeof file.linked)) return false;
    if (linkat(file.fd, "", AT_FDCWD, file.linked, AT_EMPTY_PATH) == 0) return true;
    if (errno != EEXIST && linkat(AT_FDCWD, self, AT_FDCWD, file.linked, AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != EEXIST) break;
  }
  file.linked[0] = '\0';
  return false;
}

// Where the file system has no nameless files: a new file at an unguessable name, never through a link.
bool OpenNamed(const char* path, PendingFile& file) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (!TemporaryName(path, file.linked, sizeof file.linked)) return false;
    file.fd = open(file.linked, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (file.fd >= 0) return true;
    if (errno != EEXIST) break;
  }
  file.linked[0] = '\0';
  return false;
}

// The process that wrote a leftover: its id from "<pid>" or "<pid>-<16 hex digits>"; -1 when the text is
// not in that form.
long LeftoverOwner(const char* text) {
  long pid = 0;
  int digits = 0;
  while (text[digits] >= '0' && text[digits] <= '9') {
    if (digits >= 9) return -1;
    pid = pid * 10 + (text[digits] - '0');
    ++digits;
  }
  if (digits == 0 || pid <= 0) return -1;
  const char* rest = text + digits;
  if (*rest == '\0') return pid;
  if (*rest != '-' || std::strlen(rest + 1) != 16) return -1;
  for (const char* h = rest + 1; *h != '\0'; ++h) {
    if (!((*h >= '0' && *h <= '9') || (*h >= 'a' && *h <= 'f'))) return -1;
  }
  return pid;
}

}  // namespace

long ReadBinaryFile(const char* path, void* buffer, std::size_t size, BinaryReadError* error) {
  if (error != nullptr) *error = BinaryReadError::kNone;
  // Non-blocking so a named pipe in the stage folder cannot hang the program at the open.
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (error != nullptr) {
      *error = (errno == ENOENT || errno == ENOTDIR) ? BinaryReadError::kMissing : BinaryReadError::kUnreadable;
    }
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    if (error != nullptr) *error = BinaryReadError::kUnreadable;
    return -1;
  }
  std::size_t done = 0;
  auto* out = static_cast<unsigned char*>(buffer);
  while (done < size) {
    const ssize_t n = read(fd, out + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  close(fd);
  return static_cast<long>(done);
}

bool WriteBinaryFileAtomic(const char* path, const void* data, std::size_t size) {
  // A directory (or anything but a regular file or a link) at the path is not ours to replace; a file the
  // user may not write is not replaced either, though the folder would let a rename do it.
  struct stat st;
  mode_t keepMode = 0;
  bool replacing = false;
  if (lstat(path, &st) == 0) {
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return false;
    if (S_ISREG(st.st_mode)) {
      if (faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0) return false;
      keepMode = st.st_mode & 0777;
      replacing = true;
    }
  }

  PendingFile file;
  const bool nameless = OpenNameless(path, file);
  if (!nameless && !OpenNamed(path, file)) return false;
  bool ok = WriteAll(file.fd, static_cast<const unsigned char*>(data), size);
  if (ok && replacing) ok = fchmod(file.fd, keepMode) == 0;
  ok = ok && fsync(file.fd) == 0;
  if (ok && nameless) ok = NameIt(path, file);
  ok = (close(file.fd) == 0) && ok;
  // rename replaces a link at `path` itself: nothing outside the folder is touched.
  if (ok) ok = rename(file.linked, path) == 0;
  if (!ok && file.linked[0] != '\0') unlink(file.linked);
  return ok;
}

void RemoveLeftoverTemporaryFiles(const char* folder, const char* nameEnd) {
  const int dirFd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return;
  DIR* dir = fdopendir(dirFd);
  if (dir == nullptr) {
    close(dirFd);
    return;
  }
  const std::size_t endLength = std::strlen(nameEnd);
  const std::size_t markLength = std::strlen(kTemporaryMark);
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    // The last ".tmp" in the name: what comes before is the file that was being written.
    const char* mark = nullptr;
    for (const char* p = std::strstr(name, kTemporaryMark); p != nullptr; p = std::strstr(p + 1, kTemporaryMark)) {
      mark = p;
    }
    if (mark == nullptr) continue;
    const std::size_t before = static_cast<std::size_t>(mark - name);
    if (before < endLength || before == 0 || std::memcmp(mark - endLength, nameEnd, endLength) != 0) continue;
    const long pid = LeftoverOwner(mark + markLength);
    if (pid < 0) continue;
    // Still running (or not ours to ask): its write may be under way.
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    struct stat st;
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) unlinkat(dirFd, name, 0);
  }
  closedir(dir);
}

void KeepRunningPastFileSizeLimit() { signal(SIGXFSZ, SIG_IGN); }
