// Program icons: a ball over a paddle (game) and a tile grid with a brush (editor).
#include "assets/icons.h"

static void Fill(std::uint32_t* argb, int size, std::uint32_t background) {
  for (int i = 0; i < size * size; ++i) argb[i] = background;
}

void DrawGameIcon(std::uint32_t* argb, int size) {
  Fill(argb, size, 0xFF1B2A49u);
  const int r = size / 4, cx = size / 2, cy = size / 3;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int dx = x - cx, dy = y - cy;
      if (dx * dx + dy * dy <= r * r) argb[y * size + x] = 0xFFF5D547u;
      if (y > size * 3 / 4 && y < size * 7 / 8 && x > size / 6 && x < size * 5 / 6) argb[y * size + x] = 0xFF4FC3F7u;
    }
  }
}

void DrawEditorIcon(std::uint32_t* argb, int size) {
  Fill(argb, size, 0xFF263238u);
  const int cell = size / 4 > 0 ? size / 4 : 1;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      if ((x / cell + y / cell) % 2 == 0) argb[y * size + x] = 0xFF66BB6Au;
    }
  }
}
