// nubera-thumbnailer: draws a stage set's first stage, or a stage file, as a square PNG for a file manager.
//
// Usage: nubera-thumbnailer [-s SIZE] IN OUT.png   (SIZE 16 to 1024 pixels, default 256)
// IN is read bounded and trusted only as the programs trust it: a set must pass the set reader, a stage file
// must be exactly 1452 bytes (its cells are drawn; codes without a tile draw nothing). The grid is drawn as
// the game shows it (hidden blocks unseen), walls grey and the field dark, then shrunk to SIZE by averaging. OUT is written whole
// or not at all. Exit code 0, 1 when IN is no set or stage file or OUT cannot be written, 2 for usage.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "assets/pictures.h"
#include "common/binary_file.h"
#include "common/stage_file.h"
#include "common/stage_set.h"
#include "common/tiles.h"

namespace {

constexpr int kDefaultSize = 256;
constexpr int kMinSize = 16;
constexpr int kMaxSize = 1024;
constexpr int kFieldPixels = kGridColumns * kCellPixels;  // 475
static_assert(kGridColumns == kGridRows);

int Usage() {
  std::fprintf(stderr, "usage: nubera-thumbnailer [-s SIZE] IN OUT.png  (SIZE %d to %d)\n", kMinSize, kMaxSize);
  return 2;
}

bool ParseSize(const char* text, int& size) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < kMinSize || value > kMaxSize) return false;
  size = static_cast<int>(value);
  return true;
}

std::uint8_t g_file[kSetFileMaxBytes + 1];
StageSet g_set;

// The stage to draw: a set's first, or the stage file itself.
bool ReadStage(const char* path, EditorStageFile& stage) {
  const long got = ReadBinaryFile(path, g_file, sizeof g_file);
  if (got < 0) return false;
  const std::size_t size = static_cast<std::size_t>(got);
  if (size >= sizeof kSetMagic && std::memcmp(g_file, kSetMagic, sizeof kSetMagic) == 0) {
    if (!DecodeStageSet(g_file, size, g_set)) return false;
    stage = g_set.stages[0].record;
    return true;
  }
  if (size != static_cast<std::size_t>(kStageFileBytes)) return false;
  OverlayStageFile(stage, g_file, size);
  return true;
}

art::Canvas DrawField(const EditorStageFile& stage) {
  art::Canvas field(kFieldPixels, kFieldPixels, art::Opaque(70, 70, 70));
  field.FillRect(kCellPixels, kCellPixels, 16 * kCellPixels, 18 * kCellPixels, art::Opaque(16, 20, 48));
  art::Canvas tiles[kTileSheetCells];
  for (int column = 0; column < kGridColumns; ++column) {
    for (int row = 0; row < kGridRows; ++row) {
      // As the game shows the stage: a hidden block stays hidden in the file manager too.
      const int cell = GameSheetCell(stage.cells[StageFileIndex(column, row)]);
      if (cell < 0 || cell >= kTileSheetCells) continue;
      if (tiles[cell].Width() == 0) tiles[cell] = art::MakeTile(cell);
      field.Blit(tiles[cell], column * kCellPixels, row * kCellPixels);
    }
  }
  return field;
}

// Each output pixel is the mean of the field pixels its square covers (weighted by how much of each).
SDL_Surface* Shrink(const art::Canvas& field, int size) {
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
  if (out == nullptr) return nullptr;
  const double step = static_cast<double>(kFieldPixels) / size;
  for (int y = 0; y < size; ++y) {
    auto* row = static_cast<std::uint8_t*>(out->pixels) + y * out->pitch;
    const double y0 = y * step, y1 = (y + 1) * step;
    for (int x = 0; x < size; ++x) {
      const double x0 = x * step, x1 = (x + 1) * step;
      double sum[3] = {0, 0, 0};
      double weight = 0;
      for (int sy = static_cast<int>(y0); sy < y1 && sy < kFieldPixels; ++sy) {
        const double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
        for (int sx = static_cast<int>(x0); sx < x1 && sx < kFieldPixels; ++sx) {
          const double w = wy * (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0));
          const art::Rgba p = field.Get(sx, sy);
          sum[0] += w * p.r;
          sum[1] += w * p.g;
          sum[2] += w * p.b;
          weight += w;
        }
      }
      for (int c = 0; c < 3; ++c) row[x * 4 + c] = static_cast<std::uint8_t>(sum[c] / weight + 0.5);
      row[x * 4 + 3] = 255;
    }
  }
  return out;
}

// The PNG made in memory, then written beside OUT and renamed over it.
bool WritePng(SDL_Surface* picture, const char* path) {
  const std::size_t room = static_cast<std::size_t>(picture->w) * picture->h * 5 + 65536;
  std::vector<std::uint8_t> bytes(room);
  SDL_RWops* rw = SDL_RWFromMem(bytes.data(), static_cast<int>(room));
  if (rw == nullptr) return false;
  const bool encoded = IMG_SavePNG_RW(picture, rw, 0) == 0;
  const Sint64 size = SDL_RWtell(rw);
  SDL_RWclose(rw);
  return encoded && size > 0 && WriteBinaryFileAtomic(path, bytes.data(), static_cast<std::size_t>(size));
}

}  // namespace

int main(int argc, char** argv) {
  int size = kDefaultSize;
  int i = 1;
  if (i < argc && std::strcmp(argv[i], "-s") == 0) {
    if (i + 1 >= argc || !ParseSize(argv[i + 1], size)) return Usage();
    i += 2;
  }
  if (argc != i + 2) return Usage();
  EditorStageFile stage;
  SetAllCellsEmpty(stage);
  stage.ballSpeed = kStageSpeedMin;
  stage.paddleIndex = kStagePaddleMin;
  if (!ReadStage(argv[i], stage)) {
    std::fprintf(stderr, "nubera-thumbnailer: not a stage set or stage file this game reads\n");
    return 1;
  }
  SDL_Surface* picture = Shrink(DrawField(stage), size);
  const bool written = picture != nullptr && WritePng(picture, argv[i + 1]);
  if (picture != nullptr) SDL_FreeSurface(picture);
  if (!written) std::fprintf(stderr, "nubera-thumbnailer: cannot write the picture\n");
  return written ? 0 : 1;
}
