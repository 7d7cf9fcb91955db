// The game's replay dump: its program-wide state after a frame as one JSON object, one key a line.
#include <cstdio>

#include "game/game.h"
#include "game/play/play_dump.h"

namespace game {
namespace {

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
  const bool stillStands = g_shell.still.paused != 0 || IsWindowActive() == 0;
  std::fprintf(out, "\"paused\":%d,\n\"help\":%d,\n\"volume\":%d,\n\"muted\":%d,\n", stillStands ? 1 : 0,
               g_shell.still.help, volume, muted);

  std::fprintf(out, "\"balls\":");
  play::WriteBallsJson(out, g_play);
  std::fprintf(out, ",\n");
  std::fprintf(out, "\"grid\":");
  play::WriteGridJson(out, g_play);
  std::fprintf(out, ",\n");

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
  std::fprintf(out, "],\n\"editorStage\":{\"ballSpeed\":%d,\"paddleIndex\":%d}}\n", g_shell.stageFile.ballSpeed,
               g_shell.stageFile.paddleIndex);
}

}  // namespace game
