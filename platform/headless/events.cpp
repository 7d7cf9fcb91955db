// The event log: one JSON object a line, written to the script's events file and kept in memory for tests.
#include <cstring>

#include "common/json_text.h"
#include "platform/headless/headless_internal.h"

namespace headless_detail {
namespace {

// The in-memory copy is fixed-size so logging never allocates; a run longer than this keeps only its
// first events in memory (the file always gets them all).
constexpr int kMemoryEvents = 65536;
constexpr int kMemoryBytes = 8 * 1024 * 1024;
constexpr int kLineBytes = 16384;

struct EventMemory {
  char text[kMemoryBytes];
  int offset[kMemoryEvents];
  int count;
  int used;
};

EventMemory g_memory;
std::FILE* g_file = nullptr;
// The file's buffer is ours, so the first event of a run does not make stdio allocate one mid-frame.
char g_fileBuffer[1 << 16];

// A line being built; once full it stays cut, and the caller drops it (texts are far shorter).
struct Line {
  char buf[kLineBytes];
  int len;
  bool full;
};

void Append(Line& line, const char* s, int n) {
  if (line.full || n > kLineBytes - 1 - line.len) {
    line.full = true;
    return;
  }
  std::memcpy(line.buf + line.len, s, static_cast<std::size_t>(n));
  line.len += n;
}

void AppendRaw(Line& line, const char* s) { Append(line, s, static_cast<int>(std::strlen(s))); }

void AppendInt(Line& line, long long v) {
  char tmp[32];
  const int n = std::snprintf(tmp, sizeof tmp, "%lld", v);
  Append(line, tmp, n);
}

// A JSON string; a text that does not fit marks the line full.
void AppendString(Line& line, const char* text) {
  if (line.full) return;
  const int n = FormatJsonString(text, line.buf + line.len, static_cast<std::size_t>(kLineBytes - line.len));
  if (n < 0) {
    line.full = true;
    return;
  }
  line.len += n;
}

void Begin(Line& line, const char* type) {
  line.len = 0;
  line.full = false;
  AppendRaw(line, "{\"frame\":");
  AppendInt(line, g_run.frame);
  AppendRaw(line, ",\"type\":");
  AppendString(line, type);
}

void Finish(Line& line) {
  AppendRaw(line, "}");
  if (line.full) {
    // Only a text far past every limit of the programs gets here; keep the log parseable.
    Begin(line, "overlong");
    AppendRaw(line, "}");
  }
  line.buf[line.len] = '\0';
  if (g_file != nullptr) {
    std::fwrite(line.buf, 1, static_cast<std::size_t>(line.len), g_file);
    std::fputc('\n', g_file);
  }
  if (g_memory.count < kMemoryEvents && line.len + 1 <= kMemoryBytes - g_memory.used) {
    g_memory.offset[g_memory.count] = g_memory.used;
    std::memcpy(g_memory.text + g_memory.used, line.buf, static_cast<std::size_t>(line.len) + 1);
    g_memory.used += line.len + 1;
    ++g_memory.count;
  }
}

Line g_line;

}  // namespace

bool OpenEventFile(const char* path) {
  CloseEventFile();
  g_file = OpenOutputFile(path);
  if (g_file == nullptr) return false;
  std::setvbuf(g_file, g_fileBuffer, _IOFBF, sizeof g_fileBuffer);
  return true;
}

bool EventFileOpen() { return g_file != nullptr; }

void CloseEventFile() {
  if (g_file != nullptr) std::fclose(g_file);
  g_file = nullptr;
}

void ClearEventMemory() {
  g_memory.count = 0;
  g_memory.used = 0;
}

void LogNamedEvent(const char* type, const char* name, int mode, bool withMode) {
  Begin(g_line, type);
  AppendRaw(g_line, ",\"name\":");
  AppendString(g_line, name);
  if (withMode) {
    AppendRaw(g_line, ",\"mode\":");
    AppendInt(g_line, mode);
  }
  Finish(g_line);
}

void LogMessageBoxEvent(const char* caption, const char* text, MessageIcon icon) {
  Begin(g_line, "messagebox");
  AppendRaw(g_line, ",\"caption\":");
  AppendString(g_line, caption);
  AppendRaw(g_line, ",\"text\":");
  AppendString(g_line, text);
  AppendRaw(g_line, ",\"icon\":");
  AppendString(g_line, icon == MessageIcon::kError ? "error" : "information");
  Finish(g_line);
}

void LogInputEvent(int maxBytes, bool confirmed, const char* text) {
  Begin(g_line, "input");
  AppendRaw(g_line, ",\"maxBytes\":");
  AppendInt(g_line, maxBytes);
  AppendRaw(g_line, ",\"result\":");
  AppendString(g_line, confirmed ? "confirmed" : "cancelled");
  AppendRaw(g_line, ",\"text\":");
  AppendString(g_line, text);
  Finish(g_line);
}

void LogQuestionEvent(const char* caption, const char* text, QuestionAnswer answer) {
  Begin(g_line, "question");
  AppendRaw(g_line, ",\"caption\":");
  AppendString(g_line, caption);
  AppendRaw(g_line, ",\"text\":");
  AppendString(g_line, text);
  AppendRaw(g_line, ",\"result\":");
  AppendString(g_line, answer == QuestionAnswer::kYes ? "yes" : (answer == QuestionAnswer::kNo ? "no" : "cancel"));
  Finish(g_line);
}

void LogExitEvent(int code) {
  Begin(g_line, "exit");
  AppendRaw(g_line, ",\"code\":");
  AppendInt(g_line, code);
  Finish(g_line);
  if (g_file != nullptr) std::fflush(g_file);
}

}  // namespace headless_detail

int HeadlessEventCount() { return headless_detail::g_memory.count; }

const char* HeadlessEvent(int index) {
  using headless_detail::g_memory;
  if (index < 0 || index >= g_memory.count) return nullptr;
  return g_memory.text + g_memory.offset[index];
}
