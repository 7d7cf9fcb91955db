// nubera-mapsheet: draws every built-in map into one PNG, one stage a row, to look over the level design.
//
// Usage: nubera-mapsheet TILE_SHEET.png OUT.png [CELL_PIXELS [STAGE]]  (STAGE: only that stage's row)
// Tiles come from the tile sheet as the editor shows them (hidden blocks visible); without a readable sheet
// each code is drawn as a square coloured by its family. Exit code 0, or 1 when the PNG cannot be written.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

#include "common/tiles.h"
#include "game/maps/stage_maps.h"

namespace {

constexpr int kSheetCellPixels = 25;
constexpr int kMargin = 12;
constexpr int kLabelHeight = 16;

// 3 x 5 digits and '-', enough to name a map ("4-6").
constexpr const char* kGlyphs[11] = {
    "111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001",
    "111100111001111", "111100111101111", "111001001001001", "111101111101111", "111101111001111",
    "000000111000000",
};

Uint32 Rgb(SDL_Surface* s, int r, int g, int b) { return SDL_MapRGB(s->format, r, g, b); }

void FillRect(SDL_Surface* s, int x, int y, int w, int h, Uint32 color) {
  SDL_Rect r{x, y, w, h};
  SDL_FillRect(s, &r, color);
}

void DrawLabel(SDL_Surface* s, int x, int y, int stage, int variant) {
  const int glyphs[3] = {stage, 10, variant};
  const int dot = 2;
  for (int k = 0; k < 3; ++k) {
    for (int i = 0; i < 15; ++i) {
      if (kGlyphs[glyphs[k]][i] == '1') FillRect(s, x + k * 4 * dot + (i % 3) * dot, y + (i / 3) * dot, dot, dot, Rgb(s, 230, 230, 230));
    }
  }
}

// Stand-in colours when there is no tile sheet: one per family, plain blocks by their own code.
Uint32 FamilyColor(SDL_Surface* s, TileCode code) {
  switch (FamilyOf(code)) {
    case TileFamily::kHiddenBlock: return Rgb(s, 90, 90, 120);
    case TileFamily::kSplitTile: return Rgb(s, 255, 120, 200);
    case TileFamily::kSpawnerTile: return Rgb(s, 40, 220, 220);
    case TileFamily::kSolidBlock: return Rgb(s, 150, 150, 150);
    case TileFamily::kTurnTile: return Rgb(s, 250, 220, 40);
    case TileFamily::kHardBlock: return Rgb(s, 140, 90, 40);
    case TileFamily::kTargetTile: return Rgb(s, 255, 255, 255);
    case TileFamily::kBombTile: return Rgb(s, 20, 20, 20);
    case TileFamily::kPlainBlock: {
      static const int kPlain[7][3] = {{230, 40, 40}, {240, 140, 30}, {230, 220, 40}, {60, 190, 60},
                                       {40, 170, 170}, {50, 90, 230}, {160, 60, 200}};
      const int* c = kPlain[(code % 7 + 7) % 7];
      return Rgb(s, c[0], c[1], c[2]);
    }
    default: return Rgb(s, 0, 0, 0);
  }
}

void DrawMap(SDL_Surface* out, SDL_Surface* sheet, const TileCode* map, int x0, int y0, int cell) {
  // The field inside the walls in dark blue, the wall columns and row 0 in grey, so the border rule shows.
  FillRect(out, x0, y0, kGridColumns * cell, kGridRows * cell, Rgb(out, 70, 70, 70));
  FillRect(out, x0 + cell, y0 + cell, 16 * cell, 18 * cell, Rgb(out, 16, 20, 48));
  for (int t = 0; t < kGridRows; ++t) {
    for (int u = 0; u < kGridColumns; ++u) {
      const TileCode code = map[GridIndex(u, t)];
      if (code == kTileEmpty) continue;
      SDL_Rect to{x0 + u * cell, y0 + t * cell, cell, cell};
      const int k = EditorSheetCell(code);
      if (sheet != nullptr && k >= 0) {
        SDL_Rect from{(k % 10) * kSheetCellPixels, (k / 10) * kSheetCellPixels, kSheetCellPixels, kSheetCellPixels};
        SDL_BlitScaled(sheet, &from, out, &to);
      } else {
        SDL_FillRect(out, &to, FamilyColor(out, code));
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s TILE_SHEET.png OUT.png [CELL_PIXELS [STAGE]]\n", argv[0]);
    return 2;
  }
  const int cell = argc > 3 ? std::atoi(argv[3]) : 12;
  if (cell < 2 || cell > 50) {
    std::fprintf(stderr, "cell pixels must be 2 to 50\n");
    return 2;
  }
  const int onlyStage = argc > 4 ? std::atoi(argv[4]) : 0;
  if (onlyStage < 0 || onlyStage > game::kBuiltInStages) {
    std::fprintf(stderr, "stage must be 1 to %d\n", game::kBuiltInStages);
    return 2;
  }
  const int firstStage = onlyStage == 0 ? 1 : onlyStage;
  const int lastStage = onlyStage == 0 ? game::kBuiltInStages : onlyStage;
  SDL_Surface* sheet = IMG_Load(argv[1]);
  if (sheet == nullptr) {
    std::fprintf(stderr, "no tile sheet (%s): drawing coloured squares\n", IMG_GetError());
  } else {
    SDL_SetSurfaceBlendMode(sheet, SDL_BLENDMODE_BLEND);
  }

  const int mapPixels = kGridColumns * cell;
  int widest = 1;
  for (int n = firstStage; n <= lastStage; ++n) widest = game::MapCountOfStage(n) > widest ? game::MapCountOfStage(n) : widest;
  const int width = kMargin + widest * (mapPixels + kMargin);
  const int height = kMargin + (lastStage - firstStage + 1) * (kLabelHeight + mapPixels + kMargin);
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(out, nullptr, Rgb(out, 0, 0, 0));

  for (int n = firstStage; n <= lastStage; ++n) {
    for (int v = 0; v < game::MapCountOfStage(n); ++v) {
      const int x = kMargin + v * (mapPixels + kMargin);
      const int y = kMargin + (n - firstStage) * (kLabelHeight + mapPixels + kMargin);
      DrawLabel(out, x, y, n, v);
      DrawMap(out, sheet, game::kStageMaps[game::FirstMapOfStage(n) + v], x, y + kLabelHeight, cell);
    }
  }

  const int saved = IMG_SavePNG(out, argv[2]);
  if (saved != 0) std::fprintf(stderr, "cannot write %s: %s\n", argv[2], IMG_GetError());
  SDL_FreeSurface(out);
  if (sheet != nullptr) SDL_FreeSurface(sheet);
  return saved == 0 ? 0 : 1;
}
