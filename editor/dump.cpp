// The editor's state as one JSON object, for the replay runner's dumps.
#include <cstdio>

#include "editor/editor.h"

namespace editor {

namespace {

// Names are typed by the user: quotes, backslashes and control bytes must not break the JSON.
void WriteJsonString(std::FILE* out, const char* text) {
  std::fputc('"', out);
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    if (*p == '"' || *p == '\\') {
      std::fputc('\\', out);
      std::fputc(*p, out);
    } else if (*p < 0x20) {
      std::fprintf(out, "\\u%04x", *p);
    } else {
      std::fputc(*p, out);
    }
  }
  std::fputc('"', out);
}

}  // namespace

void WriteEditorDump(std::FILE* out, int frame) {
  const EditorState& e = g_editor;
  std::fprintf(out, "{\"frame\":%d,\"cells\":[", frame);
  for (int i = 0; i < kGridCells; ++i) std::fprintf(out, i == 0 ? "%d" : ",%d", e.stage.cells[i]);
  std::fprintf(out, "],\"ballSpeed\":%d,\"paddleIndex\":%d,\"selectedCode\":%d,\"mode\":\"%s\",\"fileName\":",
               e.stage.ballSpeed, e.stage.paddleIndex, e.selectedCode, e.mode == EditMode::kAdd ? "add" : "erase");
  WriteJsonString(out, g_file.fileName);
  std::fputs(",\"filePath\":", out);
  if (g_file.hasPath) {
    WriteJsonString(out, g_file.filePath);
  } else {
    std::fputs("null", out);
  }
  std::fputs("}\n", out);
}

}  // namespace editor
