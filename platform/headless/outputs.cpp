// The runner's limits: where a run may write and how, how long it may go, what reaches the terminal.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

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

// Length of what may be shown as it is at text[i]: a printable ASCII byte, a well-formed UTF-8 sequence of no
// control character, or a byte no terminal takes as a control (a stray 0xA0 to 0xFF); 0 for a control.
std::size_t PrintableSequence(const unsigned char* text, std::size_t size, std::size_t i) {
  const unsigned char c = text[i];
  if (c >= 0x20 && c < 0x7f) return 1;
  if (c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f)) return 0;  // C0, DEL, and C1 as 8-bit bytes
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (c >= 0xc2 && c <= 0xdf) length = 2, code = c & 0x1f;
  else if (c >= 0xe0 && c <= 0xef) length = 3, code = c & 0x0f;
  else if (c >= 0xf0 && c <= 0xf4) length = 4, code = c & 0x07;
  else return 1;
  if (i + length > size) return 1;
  for (std::size_t k = 1; k < length; ++k) {
    if ((text[i + k] & 0xc0) != 0x80) return 1;  // not a sequence: the lead byte alone, then what follows
    code = (code << 6) | (text[i + k] & 0x3f);
  }
  // The C1 controls written in UTF-8 (a terminal may obey U+009B as CSI).
  if (code >= 0x80 && code <= 0x9f) return 0;
  return length;
}

}  // namespace

bool DropNameAllowed(const std::string& path) {
  std::vector<std::string> names;
  return RelativeNames(path, names);
}

bool OutputNameAllowed(const std::string& path) {
  std::vector<std::string> names;
  return !g_limits.confined || RelativeNames(path, names);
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

std::string HeadlessPrintable(const char* text, std::size_t size) {
  std::string out;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  for (std::size_t i = 0; i < size;) {
    const std::size_t n = PrintableSequence(bytes, size, i);
    if (n > 0) {
      out.append(text + i, n);
      i += n;
      continue;
    }
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", bytes[i]);
    out += escaped;
    ++i;
  }
  return out;
}
