// The editor's state as one JSON object, for the replay runner's dumps.
#include <cstddef>
#include <cstdio>

#include "common/json_text.h"
#include "editor/editor.h"
#include "game/play/play_dump.h"
#include "ui/ui_text.h"

namespace editor {

namespace {

// Names are typed by the user: quotes, backslashes, control bytes and stray bytes must not break the JSON.
// Sized by the text's array, so every name fits.
template <std::size_t N>
void WriteJsonString(std::FILE* out, const char (&text)[N]) {
  char json[JsonStringSize(N)];
  if (FormatJsonString(text, json, sizeof json) >= 0) std::fputs(json, out);
}

// The set being made: whether its panel shows, its texts, the highlighted stage, the stage a whole-set test
// play is on (-1 none), and its stages by name with their speed and paddle.
void WriteSetDump(std::FILE* out) {
  const StageSet& set = g_set.set;
  std::fprintf(out, ",\"set\":{\"open\":%d,\"title\":", g_set.open ? 1 : 0);
  WriteJsonString(out, set.title);
  std::fputs(",\"author\":", out);
  WriteJsonString(out, set.author);
  std::fputs(",\"file\":", out);
  WriteJsonString(out, g_set.fileName);
  std::fprintf(out, ",\"cursor\":%d,\"playing\":%d,\"stages\":[", g_set.cursor, g_set.playing);
  for (int i = 0; i < set.count && i < kSetMaxStages; ++i) {
    std::fputs(i > 0 ? ",{\"name\":" : "{\"name\":", out);
    WriteJsonString(out, set.stages[i].name);
    std::fprintf(out, ",\"ballSpeed\":%d,\"paddleIndex\":%d}", set.stages[i].record.ballSpeed,
                 set.stages[i].record.paddleIndex);
  }
  std::fputs("]}", out);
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
  int volume = 0;
  int muted = 0;
  GetSoundLevel(&volume, &muted);
  std::fprintf(out, ",\"volume\":%d,\"muted\":%d,\"help\":%d", volume, muted, g_editor.still.help);
  std::fprintf(out, ",\"dirty\":%d,\"testPlay\":", IsDirty() ? 1 : 0);
  if (g_test.active) {
    const play::PlayField& field = g_test.field;
    std::fprintf(out, "{\"scene\":%d,\"score\":%d,\"shots\":%d,\"paddleX\":%d,\"balls\":", kTestPlayScene,
                 field.score, g_test.shots, field.paddleX);
    play::WriteBallsJson(out, field);
    std::fputs(",\"grid\":", out);
    play::WriteGridJson(out, field);
    std::fputc('}', out);
  } else {
    std::fputs("null", out);
  }
  WriteSetDump(out);
  std::fprintf(out, ",\"language\":\"%s\"}\n", ui::CurrentLanguage());
}

}  // namespace editor
