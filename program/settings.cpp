// The player's settings file: parsed, merged into and written safely (program/settings.h).
#include "program/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/binary_file.h"

namespace {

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

// Where a value's comment starts: a ';' or '#' after a blank ("volume=30 ; quiet please"), else `end`. The
// blank belongs to the comment, so a rewritten value keeps the player's spacing before it.
const char* CommentOf(const char* value, const char* end) {
  for (const char* c = value; c + 1 < end; ++c) {
    if (IsBlank(*c) && (c[1] == ';' || c[1] == '#')) {
      while (c > value && IsBlank(c[-1])) --c;
      return c;
    }
  }
  return end;
}

// One "key=value" line (blanks around it already trimmed) into `s`; false when it is not one or its value is
// out of range.
bool ParseLine(const char* p, const char* end, Settings& s) {
  if (std::memchr(p, '\0', static_cast<std::size_t>(end - p)) != nullptr) return false;
  const char* eq = p;
  while (eq < end && *eq != '=') ++eq;
  if (eq == end) return false;
  const char* keyEnd = eq;
  while (keyEnd > p && IsBlank(keyEnd[-1])) --keyEnd;
  const char* value = eq + 1;
  while (value < end && IsBlank(*value)) ++value;
  end = CommentOf(value, end);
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
  if (KeyIs(p, keyEnd, "language")) {
    // Lower-case letters only; a language this version has no table for is kept and shows Japanese.
    const std::size_t n = static_cast<std::size_t>(end - value);
    if (n == 0 || n >= sizeof s.language) return false;
    for (const char* c = value; c < end; ++c) {
      if (*c < 'a' || *c > 'z') return false;
    }
    std::memcpy(s.language, value, n);
    s.language[n] = '\0';
    return true;
  }
  return true;  // a key of a later version
}

// A line of the file: its text without the blanks around it (and without a CR before the LF), and where the
// next one starts.
struct SettingsLine {
  const char* begin;
  const char* end;
  const char* next;
};
SettingsLine SplitLine(const char* p, const char* end) {
  const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
  const char* next = lineEnd == nullptr ? end : lineEnd + 1;
  if (lineEnd == nullptr) lineEnd = end;
  if (lineEnd > p && lineEnd[-1] == '\r') --lineEnd;
  while (p < lineEnd && IsBlank(*p)) ++p;
  while (lineEnd > p && IsBlank(lineEnd[-1])) --lineEnd;
  return SettingsLine{p, lineEnd, next};
}

// Blank lines, comments and section headers hold no setting.
bool IsPassedOver(const SettingsLine& l) {
  return l.begin == l.end || *l.begin == '#' || *l.begin == ';' || (*l.begin == '[' && l.end[-1] == ']');
}

// A UTF-8 byte order mark, as some editors put at a text file's start, is no part of its first line.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
const char* SkipByteOrderMark(const char* text, const char* end) {
  return end - text >= 3 && std::memcmp(text, kByteOrderMark, 3) == 0 ? text + 3 : text;
}

bool SameSettings(const Settings& a, const Settings& b) {
  return a.volume == b.volume && a.muted == b.muted && a.fullscreen == b.fullscreen && a.scale == b.scale &&
         a.scaling == b.scaling && std::strcmp(a.language, b.language) == 0;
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

SettingsFileState g_file;

// One line on stderr in the words the window programs have always used for their settings.
void Complain(const char* what, const char* detail) { std::fprintf(stderr, "nubera platform: %s: %s\n", what, detail); }

// Where the settings live; false when there is nowhere (no absolute XDG_CONFIG_HOME and no HOME).
bool FindSettingsPath(SettingsFileState& f) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  int n = -1;
  // A relative XDG_CONFIG_HOME is invalid and must be ignored.
  if (config != nullptr && config[0] == '/') {
    n = std::snprintf(f.dir, sizeof f.dir, "%s/%s", config, kFolderName);
  } else if (home != nullptr && home[0] == '/') {
    n = std::snprintf(f.dir, sizeof f.dir, "%s/.config/%s", home, kFolderName);
  }
  if (n < 0 || n >= static_cast<int>(sizeof f.dir)) return false;
  n = std::snprintf(f.path, sizeof f.path, "%s/%s", f.dir, kFileName);
  return n > 0 && n < static_cast<int>(sizeof f.path);
}

}  // namespace

bool ParseSettings(const char* text, int size, Settings& out, int* badLine, int* badLines) {
  int line = 0;
  int bad = 0;
  const char* end = text + size;
  for (const char* p = SkipByteOrderMark(text, end); p < end;) {
    ++line;
    const SettingsLine l = SplitLine(p, end);
    if (!IsPassedOver(l) && !ParseLine(l.begin, l.end, out)) {
      if (bad == 0 && badLine != nullptr) *badLine = line;
      ++bad;
    }
    p = l.next;
  }
  if (badLines != nullptr) *badLines = bad;
  return bad == 0;
}

int FormatSettings(const Settings& s, char* out, int size) {
  // The file names the game as it was first named, whatever language it shows; a language is written only
  // once one was chosen.
  const int n = std::snprintf(out, static_cast<std::size_t>(size),
                              "# %s: the player's settings, written by the game and its editor.\n"
                              "[settings]\nvolume=%d\nmuted=%d\nfullscreen=%d\nscale=%d\nscaling=%s\n%s%s%s",
                              kSettingsGameName, s.volume, s.muted,
                              s.fullscreen, s.scale, s.scaling == kScalingWhole ? "whole" : "fit",
                              s.language[0] != '\0' ? "language=" : "", s.language,
                              s.language[0] != '\0' ? "\n" : "");
  return n >= 0 && n < size ? n : -1;
}

int MergeSettings(const char* old, int oldSize, const Settings& settings, char* out, int size) {
  char fresh[512];
  const int freshSize = FormatSettings(settings, fresh, sizeof fresh);
  if (freshSize < 0) return -1;
  if (oldSize <= 0) {
    if (freshSize >= size) return -1;
    std::memcpy(out, fresh, static_cast<std::size_t>(freshSize) + 1);
    return freshSize;
  }
  // The keys FormatSettings writes, as byte ranges of `fresh`: whole lines, key before '='.
  constexpr int kMaxKeys = 16;
  const char* lineStart[kMaxKeys];
  int lineLength[kMaxKeys], keyLength[kMaxKeys];
  bool used[kMaxKeys] = {};
  int keys = 0;
  for (const char* p = fresh; p < fresh + freshSize && keys < kMaxKeys;) {
    const char* e = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(fresh + freshSize - p)));
    if (e == nullptr) e = fresh + freshSize;
    const char* eq = static_cast<const char*>(std::memchr(p, '=', static_cast<std::size_t>(e - p)));
    if (eq != nullptr && *p != '#' && *p != ';' && *p != '[') {
      lineStart[keys] = p;
      lineLength[keys] = static_cast<int>(e - p);
      keyLength[keys] = static_cast<int>(eq - p);
      ++keys;
    }
    p = e + 1;
  }
  int n = 0;
  auto put = [&](const char* bytes, int count) {
    if (n < 0 || n + count >= size) return void(n = -1);
    std::memcpy(out + n, bytes, static_cast<std::size_t>(count));
    n += count;
  };
  const char* end = old + oldSize;
  const char* first = SkipByteOrderMark(old, end);
  put(old, static_cast<int>(first - old));
  for (const char* p = first; p < end && n >= 0;) {
    const SettingsLine l = SplitLine(p, end);
    const std::size_t length = static_cast<std::size_t>(l.end - l.begin);
    const char* eq = IsPassedOver(l) ? nullptr : static_cast<const char*>(std::memchr(l.begin, '=', length));
    const char* keyEnd = eq;
    while (keyEnd != nullptr && keyEnd > l.begin && IsBlank(keyEnd[-1])) --keyEnd;
    int match = -1;
    for (int k = 0; eq != nullptr && k < keys && match < 0; ++k) {
      if (keyEnd - l.begin == keyLength[k] &&
          std::memcmp(l.begin, lineStart[k], static_cast<std::size_t>(keyLength[k])) == 0)
        match = k;
    }
    // A line of ours that says what the settings are now stays as the player wrote it; one that cannot be
    // understood is the player's too, kept like a key of another version.
    Settings now = settings;
    const bool understood = match >= 0 && ParseLine(l.begin, l.end, now);
    if (understood) used[match] = true;
    if (!understood || SameSettings(now, settings)) {
      put(p, static_cast<int>(l.next - p));
    } else {
      // The new value, then the line's own comment and ending (CRLF or none at the file's end).
      const char* lineEnd = l.next > p && l.next[-1] == '\n' ? l.next - 1 : l.next;
      const char* comment = CommentOf(eq + 1, l.end);
      put(p, static_cast<int>(l.begin - p));
      put(lineStart[match], lineLength[match]);
      put(comment, static_cast<int>(lineEnd - comment));
      if (lineEnd < l.next) put("\n", 1);
    }
    p = l.next;
  }
  if (n > 0 && out[n - 1] != '\n') put("\n", 1);
  for (int k = 0; k < keys && n >= 0; ++k) {
    if (used[k]) continue;
    put(lineStart[k], lineLength[k]);
    put("\n", 1);
  }
  if (n < 0) return -1;
  out[n] = '\0';
  return n;
}

SettingsFileState& SettingsFile() { return g_file; }

bool ReadSettingsFile(Settings* out) {
  SettingsFileState& f = g_file;
  *out = Settings{};
  f.textSize = 0;
  f.keptAsIs = false;
  f.readOnly = false;
  f.found = FindSettingsPath(f);
  if (!f.found) return false;
  // What an earlier run killed during a write left beside the file.
  RemoveLeftoverTemporaryFiles(f.dir, kFileName);
  // Regular files only, opened without blocking: a FIFO in its place cannot hold the start.
  BinaryReadError error = BinaryReadError::kNone;
  const long size = ReadBinaryFile(f.path, f.text, kMaxSettingsBytes + 1, &error);
  if (size < 0 && error == BinaryReadError::kMissing) return true;
  if (size < 0 || size > kMaxSettingsBytes) {
    // What cannot be read is the player's all the same: it is never written over.
    f.keptAsIs = true;
    Complain(size < 0 ? "settings not read, defaults used; the file is left as it is"
                      : "settings file longer than 4096 bytes, defaults used; the file is left as it is",
             f.path);
    return true;
  }
  // A file the player made read-only stays as it is: its settings are used, changes last for this run.
  struct stat st;
  f.readOnly = stat(f.path, &st) == 0 &&
               ((st.st_mode & S_IWUSR) == 0 || faccessat(AT_FDCWD, f.path, W_OK, AT_EACCESS) != 0);
  int badLine = 0;
  int badLines = 0;
  if (!ParseSettings(f.text, static_cast<int>(size), *out, &badLine, &badLines)) {
    // Said once, here: the lines stay in the file as they are, and every other line counts.
    char detail[1200];
    std::snprintf(detail, sizeof detail, "%s, line %d%s", f.path, badLine, badLines > 1 ? " and others" : "");
    Complain(badLines > 1 ? "settings lines not understood, kept as they are"
                          : "a settings line not understood, kept as it is",
             detail);
  }
  f.textSize = static_cast<int>(size);
  return true;
}

void WriteSettingsFile(const Settings& settings) {
  SettingsFileState& f = g_file;
  if (!f.found || f.keptAsIs) return;
  if (f.readOnly) {
    if (!f.writeFailed) Complain("settings not saved: the file is read-only", f.path);
    f.writeFailed = true;
    return;
  }
  static char text[kMaxSettingsBytes + 1];
  const int size = MergeSettings(f.text, f.textSize, settings, text, sizeof text);
  // Written as the save file is: a fresh file of an unguessable name, never through a link, flushed and renamed
  // over the old one, so a crash or a full disk leaves the old one whole.
  const bool ok = size > 0 && MakeFolders(f.dir) && WriteBinaryFileAtomic(f.path, text, size);
  if (ok) {
    std::memcpy(f.text, text, static_cast<std::size_t>(size));
    f.textSize = size;
  }
  if (!ok && !f.writeFailed) {
    f.writeFailed = true;  // said once: every later change would fail the same way
    Complain("settings not saved", f.path);
  }
}

SettingsStore SettingsFileStore() { return SettingsStore{ReadSettingsFile, WriteSettingsFile}; }
