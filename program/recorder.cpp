// The recorder: every write goes through stdio streams on buffers of its own, made when it starts.
#include "program/recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/printable_text.h"
#include "platform/script_names.h"
#include "ui/ui_text.h"

namespace recording {

namespace {

// A frame's clock values are written in lines of this many, well inside the script's 4096-byte lines.
constexpr int kTicksPerLine = 256;
// Clock reads kept before they are written; a frame that reads more (a long wait) writes them as it goes.
constexpr int kTicksBuffered = 4096;
constexpr int kDumpCapacity = 1 << 20;
constexpr int kMaxMembers = 64;
constexpr int kMaxMemberName = 32;
constexpr int kPathCapacity = 4096;

struct KeyedHash {
  char name[kMaxMemberName + 1];
  std::uint32_t hash;
};

struct Recorder {
  bool active = false;
  bool failed = false;  // said once; nothing more is written
  bool scriptMade = false;  // FILE holds what was recorded: a write that fails leaves it marked incomplete
  char path[kPathCapacity] = {};
  char sidePath[kPathCapacity + 8] = {};
  std::FILE* script = nullptr;
  std::FILE* trail = nullptr;
  std::FILE* dump = nullptr;  // on `dumpText`
  DumpWriter writer = nullptr;
  InputState last{};
  int tickFrame = 0;  // the frame the buffered clock values belong to
  int tickCount = 0;
  std::uint32_t lastTick = 0;  // the last clock value read
  int cutShortFrame = -1;      // the frame whose wait WaitCutShort ended
  std::uint32_t ticks[kTicksBuffered] = {};
  int dumpedFrame = -1;  // the last frame whose dump is in dumpText
  int dumpLength = 0;
  int closeFrame = -1;  // the frame of the last close written
  int atFrame = -1;     // the frame of the last `at` line written
  int memberCount = 0;
  KeyedHash members[kMaxMembers] = {};
  char scriptBuffer[1 << 16] = {};
  char trailBuffer[1 << 14] = {};
  char dumpBuffer[1 << 14] = {};
  char dumpText[kDumpCapacity] = {};
  Member split[kMaxMembers] = {};
};

Recorder g_rec;

// The suffix that marks a script the recorder could not write whole: it would replay as another session.
constexpr const char* kIncompleteSuffix = ".incomplete";

// FILE made incomplete by a failed write becomes FILE.incomplete, so no cut script passes for a recording;
// where even the rename fails it is removed. Returns what the message says of it.
const char* MarkIncomplete() {
  char marked[kPathCapacity + 16];
  const int n = std::snprintf(marked, sizeof marked, "%s%s", g_rec.path, kIncompleteSuffix);
  if (n > 0 && n < static_cast<int>(sizeof marked) && std::rename(g_rec.path, marked) == 0) {
    return "; what was recorded is kept as FILE.incomplete, not a script to replay";
  }
  std::remove(g_rec.path);
  return "; the incomplete script is removed";
}

void Fail(const char* what) {
  if (g_rec.failed) return;
  const int error = errno != 0 ? errno : EIO;
  g_rec.failed = true;
  g_rec.active = false;
  const char* fate = g_rec.scriptMade ? MarkIncomplete() : "";
  g_rec.scriptMade = false;
  std::fprintf(stderr, "nubera platform: recording stopped, %s: %s: %s%s\n", what, PrintableText(g_rec.path).c_str(),
               std::strerror(error), fate);
  std::fflush(stderr);
}

// A recording file made new for writing: written under a name no one else can have made (O_EXCL) and renamed
// into place at once, so whatever stood at the name, a file another user planted in a shared folder or another
// name of the same file, is never written into. In a sticky folder (/tmp) the rename over another user's file
// fails, and the recording is refused. nullptr with errno set when it cannot be.
std::FILE* CreateFile(const char* path, const char* mode) {
  char temp[kPathCapacity + 32];
  const int n = std::snprintf(temp, sizeof temp, "%s.tmp%d-XXXXXX", path, static_cast<int>(getpid()));
  if (n < 0 || n >= static_cast<int>(sizeof temp)) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  const int fd = mkostemp(temp, O_CLOEXEC);
  if (fd < 0) return nullptr;
  // The mode an open(2) with 0644 would give: the user's umask applies.
  const mode_t mask = umask(0);
  umask(mask);
  if (fchmod(fd, 0644 & ~mask) != 0 || std::rename(temp, path) != 0) {
    const int error = errno;
    unlink(temp);
    close(fd);
    errno = error;
    return nullptr;
  }
  std::FILE* f = fdopen(fd, mode);
  if (f == nullptr) close(fd);
  return f;
}

// True when nothing but a regular file of the player's own (or nothing) is at the name: checked for all three
// files before any is made, so a refused one leaves no other behind.
bool RegularOrAbsent(const char* path) {
  struct stat st;
  if (lstat(path, &st) != 0) return errno == ENOENT;
  if (S_ISREG(st.st_mode) && st.st_uid == geteuid()) return true;
  errno = S_ISLNK(st.st_mode) ? ELOOP : (S_ISREG(st.st_mode) ? EPERM : EINVAL);
  return false;
}

void CloseQuietly(std::FILE*& f) {
  if (f != nullptr) std::fclose(f);
  f = nullptr;
}

// FILE with a suffix, into sidePath; false when the name does not fit.
bool SidePath(const char* suffix) {
  const int n = std::snprintf(g_rec.sidePath, sizeof g_rec.sidePath, "%s%s", g_rec.path, suffix);
  return n > 0 && n < static_cast<int>(sizeof g_rec.sidePath);
}

void FlushTicks() {
  if (g_rec.tickCount == 0) return;
  for (int i = 0; i < g_rec.tickCount; i += kTicksPerLine) {
    std::fprintf(g_rec.script, "ticks %d", g_rec.tickFrame);
    const int end = i + kTicksPerLine < g_rec.tickCount ? i + kTicksPerLine : g_rec.tickCount;
    for (int j = i; j < end; ++j) std::fprintf(g_rec.script, " %u", g_rec.ticks[j]);
    std::fputc('\n', g_rec.script);
  }
  g_rec.tickCount = 0;
}

// `text "..."`: only a backslash and a quote need escaping in the script's quotes.
void WriteQuoted(std::FILE* out, const char* text) {
  std::fputc('"', out);
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\\' || *p == '"') std::fputc('\\', out);
    std::fputc(*p, out);
  }
  std::fputc('"', out);
}

// The dump of the frame just ended into memory, and the trail line of the members whose value changed.
void WriteAt(int frame) {
  if (g_rec.atFrame == frame) return;
  g_rec.atFrame = frame;
  std::fprintf(g_rec.script, "at %d\n", frame);
}

void DumpFrame(int frame) {
  std::FILE* d = g_rec.dump;
  errno = 0;
  if (std::fseek(d, 0, SEEK_SET) != 0) return Fail("dump");
  g_rec.writer(d, frame);
  if (std::fflush(d) != 0) return Fail("dump");
  const long length = std::ftell(d);
  if (length < 0 || length >= kDumpCapacity - 1) {
    errno = EFBIG;
    return Fail("dump");
  }
  g_rec.dumpLength = static_cast<int>(length);
  g_rec.dumpedFrame = frame;
  const int n = SplitMembers(g_rec.dumpText, g_rec.dumpLength, g_rec.split, kMaxMembers);
  if (n < 0) return;
  bool lineOpen = false;
  const bool sameNames = n == g_rec.memberCount;
  for (int i = 0; i < n; ++i) {
    const Member& m = g_rec.split[i];
    const char* name = g_rec.dumpText + m.nameStart;
    const int nameLength = m.nameLength < kMaxMemberName ? m.nameLength : kMaxMemberName;
    if (nameLength == 5 && std::memcmp(name, "frame", 5) == 0) continue;
    const std::uint32_t hash = HashBytes(g_rec.dumpText + m.valueStart, m.valueLength);
    KeyedHash& k = g_rec.members[i];
    const bool known = sameNames && std::strncmp(k.name, name, static_cast<std::size_t>(nameLength)) == 0 &&
                       k.name[nameLength] == '\0';
    if (known && k.hash == hash) continue;
    std::memcpy(k.name, name, static_cast<std::size_t>(nameLength));
    k.name[nameLength] = '\0';
    k.hash = hash;
    if (!lineOpen) std::fprintf(g_rec.trail, "%d", frame);
    lineOpen = true;
    std::fprintf(g_rec.trail, " %s=%08x", k.name, hash);
  }
  g_rec.memberCount = n;
  if (lineOpen) std::fputc('\n', g_rec.trail);
}

}  // namespace

InputState StartingInput() {
  InputState s{};
  s.active = 1;
  return s;
}

bool Start(const char* path, const char* program, std::uint64_t seed, int clockMs, DumpWriter writer,
           const char* language) {
  Recorder& r = g_rec;
  r.active = false;
  r.failed = false;
  if (path == nullptr || writer == nullptr) return false;
  if (std::strlen(path) >= sizeof r.path) {
    std::snprintf(r.path, sizeof r.path, "%.64s...", path);
    errno = ENAMETOOLONG;
    Fail("cannot create the script");
    return false;
  }
  std::memcpy(r.path, path, std::strlen(path) + 1);
  r.scriptMade = false;
  errno = 0;
  const char* refused = !RegularOrAbsent(path) ? "" : !SidePath(".trail") || !RegularOrAbsent(r.sidePath) ? ".trail"
                        : !SidePath(".json") || !RegularOrAbsent(r.sidePath)                             ? ".json"
                                                                                                         : nullptr;
  if (refused != nullptr) {
    char what[160];
    std::snprintf(what, sizeof what,
                  "FILE%s is not a regular file of the user's own (a link, a FIFO, a device or another user's file is "
                  "never written)",
                  refused);
    Fail(what);
    return false;
  }
  r.script = CreateFile(path, "w");
  if (r.script == nullptr) {
    Fail("cannot create the script");
    return false;
  }
  std::setvbuf(r.script, r.scriptBuffer, _IOFBF, sizeof r.scriptBuffer);
  r.trail = SidePath(".trail") ? CreateFile(r.sidePath, "w") : nullptr;
  r.dump = fmemopen(r.dumpText, sizeof r.dumpText, "w");
  if (r.trail == nullptr || r.dump == nullptr) {
    Fail(r.trail == nullptr ? "cannot create the trail" : "no memory for the dump");
    CloseQuietly(r.script);
    std::remove(r.path);  // only its head was to be written: no empty script is left to pass for one
    CloseQuietly(r.trail);
    CloseQuietly(r.dump);
    return false;
  }
  std::setvbuf(r.trail, r.trailBuffer, _IOFBF, sizeof r.trailBuffer);
  std::setvbuf(r.dump, r.dumpBuffer, _IOFBF, sizeof r.dumpBuffer);
  r.writer = writer;
  r.last = StartingInput();
  r.tickFrame = 0;
  r.tickCount = 0;
  r.cutShortFrame = -1;
  r.dumpedFrame = -1;
  r.dumpLength = 0;
  r.closeFrame = -1;
  r.atFrame = -1;
  r.memberCount = 0;
  std::fprintf(r.script,
               "# A session recorded with --record: nubera-replay %s FILE runs it again in a copy of the working\n"
               "# folder as it was when the recording started.\n"
               "seed %llu\nclock %d\n"
               "# The dialogs ran frame by frame on the keys, pointer and pad below, as the window showed them; what\n"
               "# the window typed into a line input, in whatever keyboard layout, is each `type` line.\n"
               "at 0\ndialogs live\nkeys type nothing\n",
               program != nullptr ? program : "game", static_cast<unsigned long long>(seed), clockMs);
  r.atFrame = 0;  // dialogs run live from start-up on
  // The runner shows Japanese unless told otherwise: a session in another language says which.
  if (language == nullptr) language = ui::CurrentLanguage();
  if (std::strcmp(language, "ja") != 0) std::fprintf(r.script, "language %s\n", language);
  r.active = true;
  r.scriptMade = true;
  return true;
}

bool Active() { return g_rec.active; }

void Input(int frame, const InputState& in) {
  Recorder& r = g_rec;
  if (!r.active) return;
  InputState& was = r.last;
  if (std::memcmp(&was, &in, sizeof in) == 0) return;
  std::FILE* f = r.script;
  WriteAt(frame);
  if (in.active != was.active) std::fputs(in.active != 0 ? "focus gained\n" : "focus lost\n", f);
  for (int k = 0; k < 256; ++k) {
    if (in.keys[k] == was.keys[k]) continue;
    char name[8];
    std::fprintf(f, "key %s %s\n", ScriptKeyWord(k, name), in.keys[k] != 0 ? "down" : "up");
  }
  if (in.mouseX != was.mouseX || in.mouseY != was.mouseY) std::fprintf(f, "mouse %d %d\n", in.mouseX, in.mouseY);
  for (int bit = 1; bit <= 2; bit <<= 1) {
    if ((in.buttons & bit) == (was.buttons & bit)) continue;
    std::fprintf(f, "button %s %s\n", bit == 1 ? "left" : "right", (in.buttons & bit) != 0 ? "down" : "up");
  }
  if (in.padAttached != was.padAttached) {
    std::fputs(in.padAttached != 0 ? "pad attach\n" : "pad detach\n", f);
    // A pad pulled out holds nothing; one plugged in starts from rest.
    std::memset(was.pad, 0, sizeof was.pad);
    was.padX = 0;
    was.padY = 0;
  }
  if (in.padAttached != 0) {
    for (int b = 0; b < PadButton::kCount; ++b) {
      if (in.pad[b] != was.pad[b]) std::fprintf(f, "pad %s %s\n", kScriptPadNames[b].name, in.pad[b] != 0 ? "down" : "up");
    }
    if (in.padX != was.padX) std::fprintf(f, "axis LEFTX %d\n", in.padX);
    if (in.padY != was.padY) std::fprintf(f, "axis LEFTY %d\n", in.padY);
  }
  was = in;
}

void ClockRead(int value) {
  Recorder& r = g_rec;
  if (!r.active) return;
  if (r.tickCount == kTicksBuffered) FlushTicks();
  r.ticks[r.tickCount++] = static_cast<std::uint32_t>(value);
  r.lastTick = static_cast<std::uint32_t>(value);
}

void WaitCutShort() {
  // Once a frame: the wait polls no more after the close.
  if (!g_rec.active || g_rec.cutShortFrame == g_rec.tickFrame) return;
  g_rec.cutShortFrame = g_rec.tickFrame;
  ClockRead(static_cast<int>(g_rec.lastTick + (1u << 30)));
}

void LineInput(bool confirmed, const char* text) {
  if (!g_rec.active) return;
  if (!confirmed) {
    std::fputs("cancel\n", g_rec.script);
    return;
  }
  std::fputs("text ", g_rec.script);
  WriteQuoted(g_rec.script, text != nullptr ? text : "");
  std::fputc('\n', g_rec.script);
}

void Question(QuestionAnswer answer) {
  if (!g_rec.active) return;
  std::fprintf(g_rec.script, "answer %s\n",
               answer == QuestionAnswer::kYes ? "yes" : (answer == QuestionAnswer::kNo ? "no" : "cancel"));
}

void EndFrame(int frame) {
  Recorder& r = g_rec;
  if (!r.active) return;
  FlushTicks();
  if (frame > r.dumpedFrame) DumpFrame(frame);
  if (!r.active) return;
  r.tickFrame = frame + 1;
  // Flushed every frame: a full disk is found now, and a crash leaves the session up to here.
  errno = 0;
  if (std::fflush(r.script) != 0 || std::ferror(r.script) != 0) return Fail("script not written");
  if (std::fflush(r.trail) != 0 || std::ferror(r.trail) != 0) return Fail("trail not written");
}

void Typed(int frame, const char* text) {
  Recorder& r = g_rec;
  if (!r.active || text == nullptr || text[0] == '\0') return;
  WriteAt(frame);
  std::fputs("type ", r.script);
  WriteQuoted(r.script, text);
  std::fputc('\n', r.script);
}

void Close(int frame, bool endSignal) {
  Recorder& r = g_rec;
  // A close the program withdrew is followed by frames; the next close comes at a later one.
  if (!r.active || frame <= r.closeFrame) return;
  std::fprintf(r.script, "close %d%s%s\n", frame, r.closeFrame >= 0 ? " again" : "", endSignal ? " signal" : "");
  r.closeFrame = frame;
}

void Finish() {
  Recorder& r = g_rec;
  if (r.active) {
    FlushTicks();
    errno = 0;
    if (std::fflush(r.script) != 0 || std::ferror(r.script) != 0) Fail("script not written");
  }
  if (r.active && r.dumpedFrame >= 0) {
    errno = 0;
    std::FILE* out = SidePath(".json") ? CreateFile(r.sidePath, "wb") : nullptr;
    const bool ok = out != nullptr &&
                    std::fwrite(r.dumpText, 1, static_cast<std::size_t>(r.dumpLength), out) ==
                        static_cast<std::size_t>(r.dumpLength);
    if (out != nullptr && std::fclose(out) != 0) Fail("dump not written");
    else if (!ok) Fail("dump not written");
  }
  if (r.script != nullptr && std::fclose(r.script) != 0 && r.active) Fail("script not written");
  if (r.trail != nullptr && std::fclose(r.trail) != 0 && r.active) Fail("trail not written");
  r.script = nullptr;
  r.trail = nullptr;
  CloseQuietly(r.dump);
  r.active = false;
  r.scriptMade = false;
}

RecorderSink RecorderToFiles() {
  return RecorderSink{Start, Input, ClockRead, WaitCutShort, Typed, EndFrame, Close, Finish};
}

int SplitMembers(const char* text, int length, Member* members, int max) {
  int i = 0;
  auto skipSpace = [&] {
    while (i < length && (text[i] == ' ' || text[i] == '\n' || text[i] == '\r' || text[i] == '\t')) ++i;
  };
  // Past a string starting at text[i] == '"'; false when it does not end.
  auto skipString = [&] {
    for (++i; i < length; ++i) {
      if (text[i] == '\\') {
        ++i;
      } else if (text[i] == '"') {
        ++i;
        return true;
      }
    }
    return false;
  };
  skipSpace();
  if (i >= length || text[i] != '{') return -1;
  ++i;
  int count = 0;
  for (;;) {
    skipSpace();
    if (i < length && text[i] == '}') return count;
    if (i >= length || text[i] != '"') return -1;
    const int nameStart = i + 1;
    if (!skipString()) return -1;
    const int nameLength = i - 1 - nameStart;
    skipSpace();
    if (i >= length || text[i] != ':') return -1;
    ++i;
    skipSpace();
    const int valueStart = i;
    int depth = 0;
    while (i < length) {
      const char c = text[i];
      if (c == '"') {
        if (!skipString()) return -1;
        continue;
      }
      if (c == '{' || c == '[') ++depth;
      if (c == '}' || c == ']') {
        if (depth == 0) break;
        --depth;
      }
      if (c == ',' && depth == 0) break;
      ++i;
    }
    if (i >= length) return -1;
    int valueEnd = i;
    while (valueEnd > valueStart && (text[valueEnd - 1] == ' ' || text[valueEnd - 1] == '\n' ||
                                     text[valueEnd - 1] == '\r' || text[valueEnd - 1] == '\t'))
      --valueEnd;
    if (valueEnd == valueStart) return -1;
    if (count < max) members[count] = {nameStart, nameLength, valueStart, valueEnd - valueStart};
    ++count;
    if (text[i] == ',') ++i;
  }
}

std::uint32_t HashBytes(const char* bytes, int length) {
  std::uint32_t h = 2166136261u;
  for (int i = 0; i < length; ++i) {
    h ^= static_cast<unsigned char>(bytes[i]);
    h *= 16777619u;
  }
  return h;
}

}  // namespace recording
