// Binary record files: regular files only, replaced by rename so a failure never leaves half a file.
#include "common/binary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

long ReadBinaryFile(const char* path, void* buffer, std::size_t size) {
  // Non-blocking so a named pipe in the stage folder cannot hang the program at the open.
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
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

static bool WriteAll(int fd, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteBinaryFileAtomic(const char* path, const void* data, std::size_t size) {
  // A directory (or anything but a regular file) at the path is not ours to replace.
  struct stat st;
  if (lstat(path, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return false;

  char temp[4096];
  const int n = std::snprintf(temp, sizeof temp, "%s.tmp%ld", path, static_cast<long>(getpid()));
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof temp) return false;

  const int fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, static_cast<const unsigned char*>(data), size);
  ok = (fsync(fd) == 0) && ok;
  ok = (close(fd) == 0) && ok;
  if (ok) ok = (rename(temp, path) == 0);
  if (!ok) unlink(temp);
  return ok;
}
