// The play field's values in the replay dumps.
#include "game/play/play_dump.h"

namespace play {

void WriteBallsJson(std::FILE* out, const PlayField& field) {
  std::fputc('[', out);
  bool first = true;
  for (int i = 0; i < kBallSlots; ++i) {
    const Ball& b = field.balls.slot[i];
    // Skips only 0, so a slot with any other value is written, even one the frame's steps pass
    // over for not being 1.
    if (b.active == 0) continue;
    std::fprintf(out, "%s{\"slot\":%d,\"x\":%d,\"y\":%d,\"h\":%d,\"v\":%d}", first ? "" : ",", i, b.x, b.y, b.h, b.v);
    // With slots 3 and 7 active, only 7 gets a leading comma; no active slot gives [].
    first = false;
  }
  std::fputc(']', out);
}

void WriteGridJson(std::FILE* out, const PlayField& field) {
  std::fputs("[\n", out);
  for (int row = 0; row < kGridRows; ++row) {
    for (int column = 0; column < kGridColumns; ++column) {
      // Row ends keep their comma, since the rows form one flat array; only index 360 (18, 18)
      // goes without.
      const bool last = row == kGridRows - 1 && column == kGridColumns - 1;
      std::fprintf(out, "%d%s", field.grid.cell[GridIndex(column, row)], last ? "" : ",");
    }
    std::fputc('\n', out);
  }
  std::fputc(']', out);
}

}  // namespace play
