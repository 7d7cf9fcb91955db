// The game's replay dump: its program-wide state after a frame as one JSON object, one key a line.
#include <cstdio>

#include "common/json_text.h"
#include "game/game.h"
#include "game/play/play_dump.h"
#include "ui/ui_text.h"

namespace game {
namespace {

// Prints the game's global structs straight to an open file as JSON text, building the object
// piece by piece with no tree in memory. WriteGameDump drives it and owns the outer braces; the
// helpers, and the play field's own writers for balls and grid, each add one value or key at the
// current position. The commas between pieces are therefore an agreement between caller and
// helper, and the order of the calls is the order of the keys.
void WriteJsonString(std::FILE* out, const char* text) {
  char json[JsonStringSize(kSetTextBytes)];
  // The callers print no quotes around the value, so the quotes must come with the formatted text.
  if (FormatJsonString(text, json, sizeof json) < 0) json[0] = '\0';
  std::fputs(json, out);
}

// The sets: the one played (its file name, stage index and count, this run's score), the list's rows with
// their progress, and whether the progress file is locked.
void WriteSetDump(std::FILE* out) {
  // Opens with the comma because the caller leaves its last key unterminated.
  std::fprintf(out, ",\n\"set\":{\"file\":");
  WriteJsonString(out, g_sets.fileName);
  std::fprintf(out, ",\"stage\":%d,\"stages\":%d,\"runScore\":%d,\"cursor\":%d,\"progressLocked\":%d,\"list\":[",
               g_sets.stage, g_sets.set.count, g_sets.runScore, g_sets.cursor, g_sets.progress.locked);
  for (int i = 0; i < g_sets.listing.count; ++i) {
    const SetListEntry& entry = g_sets.listing.entries[i];
    // Progress is matched to a row by file name, not by position; a set with no entry gives null
    // and is written below as 0 cleared and 0 best.
    const SetProgressEntry* progress = FindSetProgress(entry.fileName, false);
    // The comma goes before each row but the first, so two sets give {..},{..} and an empty list
    // stays [].
    std::fprintf(out, "%s{\"file\":", i > 0 ? "," : "");
    WriteJsonString(out, entry.fileName);
    std::fprintf(out, ",\"title\":");
    WriteJsonString(out, entry.title);
    std::fprintf(out, ",\"author\":");
    WriteJsonString(out, entry.author);
    std::fprintf(out, ",\"stages\":%d,\"cleared\":%d,\"best\":%d}", entry.count,
                 progress != nullptr ? progress->cleared : 0, progress != nullptr ? progress->best : 0);
  }
  std::fprintf(out, "]}");
}

void WriteMotion(std::FILE* out, const BouncingPicture& p) {
  std::fprintf(out, "{\"x\":%d,\"y\":%d,\"h\":%d,\"v\":%d}", p.x, p.y, p.h, p.v);
}

}  // namespace

void WriteGameDump(std::FILE* out, int frame) {
  std::fprintf(out, "{\"frame\":%d,\n", frame);
  std::fprintf(out, "\"scene\":%d,\n", g_shell.scene);
  std::fprintf(out, "\"fade\":%d,\n", g_shell.fade);
  std::fprintf(out, "\"score\":%d,\n", g_play.score);
  std::fprintf(out, "\"shots\":%d,\n", g_save.shotsLeft);
  std::fprintf(out, "\"unlocked\":%d,\n", g_save.stagesUnlocked);
  std::fprintf(out, "\"high\":%d,\n", g_save.highScore);
  std::fprintf(out, "\"controlMode\":%d,\n", g_save.controlMode);
  std::fprintf(out, "\"paddleX\":%d,\n", g_play.paddleX);
  std::fprintf(out, "\"clearCount\":%d,\n", g_play.clearCount);
  std::fprintf(out, "\"clearSoundPlayed\":%d,\n", g_play.clearSoundPlayed);
  std::fprintf(out, "\"spawnerCount\":%d,\n", g_play.spawnerCount);
  std::fprintf(out, "\"lastBreak\":%d,\n", g_play.lastBreakMs);
  std::fprintf(out, "\"musicFlag\":%d,\n", g_shell.musicFlag);
  std::fprintf(out, "\"saveRequest\":%d,\n", g_shell.saveRequest);
  std::fprintf(out, "\"unsaved\":%d,\n", HasUnsavedProgress() ? 1 : 0);
  int volume = 0;
  int muted = 0;
  GetSoundLevel(&volume, &muted);
  // An inactive window counts as paused too: with the pause flag at 0 and the window inactive,
  // this key still reads 1.
  const bool stillStands = g_shell.still.paused != 0 || IsWindowActive() == 0;
  std::fprintf(out, "\"paused\":%d,\n\"help\":%d,\n\"volume\":%d,\n\"muted\":%d,\n", stillStands ? 1 : 0,
               g_shell.still.help, volume, muted);

  std::fprintf(out, "\"balls\":");
  play::WriteBallsJson(out, g_play);
  std::fprintf(out, ",\n");
  std::fprintf(out, "\"grid\":");
  play::WriteGridJson(out, g_play);
  std::fprintf(out, ",\n");

  // From here on a key is followed by no comma; the next one brings its own, which lets
  // WriteSetDump slot in and the last key end cleanly.
  std::fprintf(out, "\"title\":");
  WriteMotion(out, g_shell.title);
  std::fprintf(out, ",\n\"selectBalls\":[");
  for (int i = 0; i < kBuiltInStages; ++i) {
    if (i > 0) std::fprintf(out, ",");
    WriteMotion(out, g_shell.selectBalls[i]);
  }
  std::fprintf(out, "],\n\"selectCursor\":%d", g_shell.selectCursor);
  std::fprintf(out, ",\n\"rollY\":[");
  for (int i = 0; i < kRollLines; ++i) std::fprintf(out, "%s%d", i > 0 ? "," : "", g_shell.rollY[i]);
  std::fprintf(out, "],\n\"editorStage\":{\"ballSpeed\":%d,\"paddleIndex\":%d}", g_shell.stageFile.ballSpeed,
               g_shell.stageFile.paddleIndex);
  WriteSetDump(out);
  // Added after `set`, beside it, so that recordings made before keep their `set` as it was.
  std::fprintf(out, ",\n\"setTop\":%d", g_sets.top);
  // Closes the object opened at the top, so a new key must go before this brace. The language is
  // printed unescaped, which holds only while its text needs no JSON escaping.
  std::fprintf(out, ",\n\"language\":\"%s\"}\n", ui::CurrentLanguage());
}

}  // namespace game
