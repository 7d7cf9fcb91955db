// The SDL backend's remembered settings: volume, mute, full screen, the window's scale and scaling in
// $XDG_CONFIG_HOME/nubera-shooter/settings.ini, read at start and written whenever the player changes one.
// Written with plain system calls and fixed buffers: a change comes from the frame loop, which allocates nothing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"

namespace sdl_detail {

namespace {

constexpr int kMaxSettingsBytes = 4096;
constexpr const char* kFolderName = "nubera-shooter";
constexpr const char* kFileName = "settings.ini";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A decimal number lo..hi, nothing else.
bool ParseNumber(const char* p, const char* end, int lo, int hi, int& out) {
  if (p == end || end - p > 6) return false;
  int v = 0;
  for (; p < end; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + (*p - '0');
  }
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

bool KeyIs(const char* key, const char* keyEnd, const char* name) {
  const std::size_t n = std::strlen(name);
  return static_cast<std::size_t>(keyEnd - key) == n && std::memcmp(key, name, n) == 0;
}

// One "key=value" line into `s`; false when it is not one or its value is out of range.
bool ParseLine(const char* p, const char* end, Settings& s) {
  const char* eq = p;
  while (eq < end && *eq != '=') ++eq;
  if (eq == end) return false;
  const char* keyEnd = eq;
  while (keyEnd > p && IsBlank(keyEnd[-1])) --keyEnd;
  const char* value = eq + 1;
  while (value < end && IsBlank(*value)) ++value;
  if (keyEnd == p) return false;
  if (KeyIs(p, keyEnd, "volume")) return ParseNumber(value, end, 0, kVolumeMax, s.volume);
  if (KeyIs(p, keyEnd, "muted")) return ParseNumber(value, end, 0, 1, s.muted);
  if (KeyIs(p, keyEnd, "fullscreen")) return ParseNumber(value, end, 0, 1, s.fullscreen);
  if (KeyIs(p, keyEnd, "scale")) return ParseNumber(value, end, 0, kMaxWindowScale, s.scale);
  if (KeyIs(p, keyEnd, "scaling")) {
    if (KeyIs(value, end, "fit")) {
      s.scaling = kScalingFit;
    } else if (KeyIs(value, end, "whole")) {
      s.scaling = kScalingWhole;
    } else {
      return false;
    }
    return true;
  }
  return true;  // a key of a later version
}

// Makes every missing folder of `path` (0700, as the settings folder should be).
bool MakeFolders(char* path) {
  for (char* p = path + 1;; ++p) {
    if (*p != '/' && *p != '\0') continue;
    const char saved = *p;
    *p = '\0';
    const bool ok = mkdir(path, 0700) == 0 || errno == EEXIST;
    *p = saved;
    if (!ok) return false;
    if (saved == '\0') return true;
  }
}

bool WriteAll(int fd, const char* data, int size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, static_cast<std::size_t>(size));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<int>(n);
  }
  return true;
}

// Where the settings live; false when there is nowhere (no absolute XDG_CONFIG_HOME and no HOME).
bool FindSettingsPath(SdlState& s) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  int n = -1;
  // A relative XDG_CONFIG_HOME is invalid and must be ignored.
  if (config != nullptr && config[0] == '/') {
    n = std::snprintf(s.settingsDir, sizeof s.settingsDir, "%s/%s", config, kFolderName);
  } else if (home != nullptr && home[0] == '/') {
    n = std::snprintf(s.settingsDir, sizeof s.settingsDir, "%s/.config/%s", home, kFolderName);
  }
  if (n < 0 || n >= static_cast<int>(sizeof s.settingsDir)) return false;
  n = std::snprintf(s.settingsPath, sizeof s.settingsPath, "%s/%s", s.settingsDir, kFileName);
  return n > 0 && n < static_cast<int>(sizeof s.settingsPath);
}

}  // namespace

bool ParseSettings(const char* text, int size, Settings& out, int* badLine) {
  Settings s = out;
  int line = 0;
  const char* end = text + size;
  for (const char* p = text; p < end;) {
    ++line;
    const char* lineEnd = p;
    while (lineEnd < end && *lineEnd != '\n') ++lineEnd;
    const char* next = lineEnd < end ? lineEnd + 1 : end;
    if (lineEnd > p && lineEnd[-1] == '\r') --lineEnd;
    while (p < lineEnd && IsBlank(*p)) ++p;
    while (lineEnd > p && IsBlank(lineEnd[-1])) --lineEnd;
    const bool skipped = p == lineEnd || *p == '#' || *p == ';' || (*p == '[' && lineEnd[-1] == ']');
    if (!skipped && (std::memchr(p, '\0', static_cast<std::size_t>(lineEnd - p)) != nullptr ||
                     !ParseLine(p, lineEnd, s))) {
      if (badLine != nullptr) *badLine = line;
      return false;
    }
    p = next;
  }
  out = s;
  return true;
}

int FormatSettings(const Settings& s, char* out, int size) {
  const int n = std::snprintf(out, static_cast<std::size_t>(size),
                              "# ヌベラシューター: the player's settings, written by the game and its editor.\n"
                              "[settings]\nvolume=%d\nmuted=%d\nfullscreen=%d\nscale=%d\nscaling=%s\n",
                              s.volume, s.muted, s.fullscreen, s.scale,
                              s.scaling == kScalingWhole ? "whole" : "fit");
  return n >= 0 && n < size ? n : -1;
}

void ReadSettings() {
  SdlState& s = State();
  s.stored = Settings{};
  if (!s.settingsFile || !FindSettingsPath(s)) {
    s.settingsFile = false;
    return;
  }
  const int fd = open(s.settingsPath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) Complain("settings not read, defaults used", s.settingsPath);
    return;
  }
  static char text[kMaxSettingsBytes + 1];
  int size = 0;
  bool readFailed = false;
  while (size <= kMaxSettingsBytes) {
    const ssize_t n = read(fd, text + size, static_cast<std::size_t>(kMaxSettingsBytes + 1 - size));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) readFailed = true;
    if (n <= 0) break;
    size += static_cast<int>(n);
  }
  close(fd);
  int badLine = 0;
  Settings parsed;
  if (readFailed || size > kMaxSettingsBytes || !ParseSettings(text, size, parsed, &badLine)) {
    char detail[1200];
    if (badLine > 0) {
      std::snprintf(detail, sizeof detail, "%s, line %d", s.settingsPath, badLine);
    } else {
      std::snprintf(detail, sizeof detail, "%s", s.settingsPath);
    }
    Complain("settings file damaged, defaults used", detail);
    return;
  }
  s.stored = parsed;
}

void WriteSettings() {
  SdlState& s = State();
  if (!s.settingsFile) return;
  char text[512];
  const int size = FormatSettings(s.stored, text, sizeof text);
  char temp[sizeof s.settingsPath + 8];
  const int n = std::snprintf(temp, sizeof temp, "%s.new", s.settingsPath);
  bool ok = size > 0 && n > 0 && n < static_cast<int>(sizeof temp) && MakeFolders(s.settingsDir);
  if (ok) {
    // Written beside the old file and renamed over it: a crash or a full disk leaves the old one whole. The
    // game and the editor never run at once, so the temporary name is the programs' own.
    const int fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ok = fd >= 0;
    if (ok) {
      ok = WriteAll(fd, text, size) && fsync(fd) == 0;
      ok = close(fd) == 0 && ok;
      ok = ok && rename(temp, s.settingsPath) == 0;
      if (!ok) unlink(temp);
    }
  }
  if (!ok && !s.settingsWriteFailed) {
    s.settingsWriteFailed = true;  // said once: every later change would fail the same way
    Complain("settings not saved", s.settingsPath);
  }
}

}  // namespace sdl_detail

void SetStartOptions(const StartOptions& options) {
  sdl_detail::SdlState& s = sdl_detail::State();
  s.options = options;
  s.settingsFile = true;
}
