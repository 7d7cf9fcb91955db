// The shared drawing layer: pictures, transparency, clipping, sheets, brightness, text and random.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/shared/shared.h"
#include "tests/support/alloc_counter.h"

namespace fs = std::filesystem;

namespace {

using Pixels = std::vector<std::uint32_t>;  // 0xAARRGGBB, row by row

// A temp folder for the test pictures, made once per process.
const fs::path& TempDir() {
  // The process id in the folder name keeps test processes that run side by side from overwriting
  // each other's pictures. The inner folder "sub" is made here because saving a BMP creates no
  // folders, and BmpAndBackslashPathsLoad writes into it.
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("nubera-render-" + std::to_string(getpid()));
    fs::create_directories(d / "sub");
    return d;
  }();
  return dir;
}

// The caller owns the returned surface and must free it, as WritePng and WriteBmp do. `argb` must
// hold at least w * h pixels, since nothing here checks its size.
SDL_Surface* MakeSurface(int w, int h, const Pixels& argb) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < h; ++y) {
    // Rows are copied one at a time because a surface row takes s->pitch bytes, which SDL may pad
    // beyond w * 4. One copy of the whole picture would shift every row after the first on a
    // padded surface.
    std::memcpy(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch, &argb[static_cast<std::size_t>(y) * w],
                static_cast<std::size_t>(w) * 4);
  }
  return s;
}

// Saving is checked with EXPECT and not ASSERT because gtest's ASSERT macros return without a
// value and so work only in functions returning void. Each test passes a file name of its own,
// since a name used again would overwrite the earlier picture.
std::string WritePng(const std::string& name, int w, int h, const Pixels& argb) {
  const std::string path = (TempDir() / name).string();
  SDL_Surface* s = MakeSurface(w, h, argb);
  EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
  SDL_FreeSurface(s);
  return path;
}

std::string WriteBmp(const std::string& name, int w, int h, const Pixels& argb) {
  const std::string path = (TempDir() / name).string();
  SDL_Surface* s = MakeSurface(w, h, argb);
  EXPECT_EQ(SDL_SaveBMP(s, path.c_str()), 0) << SDL_GetError();
  SDL_FreeSurface(s);
  return path;
}

// There is no range check: x and y must lie on the canvas. Tests that look around a picture keep
// the surrounding pixels on the canvas too.
std::uint32_t At(int x, int y) { return CanvasPixels()[y * kScreenWidth + x]; }

// CanvasPixels() points at the live canvas, so a test that compares before and after needs this
// copy, which later draws leave alone.
Pixels CanvasCopy() { return Pixels(CanvasPixels(), CanvasPixels() + kScreenWidth * kScreenHeight); }

// Some tests call this while the draw brightness is lowered and still expect the exact colour
// given, so they rely on FillCanvasRect ignoring the brightness.
void FillCanvas(std::uint32_t rgb) { FillCanvasRect(0, 0, kScreenWidth, kScreenHeight, rgb); }

std::uint32_t Channel(std::uint32_t p, int shift) { return (p >> shift) & 0xFF; }

// The exact blend the layer promises: round((src * a + dst * (255 - a)) / 255) per channel.
std::uint32_t RefBlend(std::uint32_t dst, std::uint32_t src, std::uint32_t a) {
  std::uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    // Adding 127 before the division by 255 rounds to the nearest value instead of down. Green at
    // alpha 0x80 over 0x404040 gives (0 * 128 + 64 * 127 + 127) / 255 = 32 for red and blue and
    // (255 * 128 + 64 * 127 + 127) / 255 = 160 for green, so 0x20A020. The top byte of the result
    // stays 0.
    const std::uint32_t v = (Channel(src, shift) * a + Channel(dst, shift) * (255 - a) + 127) / 255;
    out |= v << shift;
  }
  return out;
}

// Where the reference rounding and the layer's fast rounding may differ, they differ by at most 1.
bool Near(std::uint32_t a, std::uint32_t b) {
  for (int shift : {16, 8, 0}) {
    // The channels become signed before the subtraction. As unsigned values, 3 - 4 would wrap to a
    // huge number instead of -1.
    const int d = static_cast<int>(Channel(a, shift)) - static_cast<int>(Channel(b, shift));
    if (d < -1 || d > 1) return false;
  }
  return (a >> 24) == (b >> 24);
}

// The brightness r, g, b must already lie in 0 to 255, because a negative int would turn into a
// large unsigned value in the product. For 0x80FF40 at (128, 255, 0), red is (128 * 128 + 127) /
// 255 = 64, green stays 255 and blue becomes 0, so the result is 0x40FF00.
std::uint32_t Scaled(std::uint32_t p, int r, int g, int b) {
  return (((Channel(p, 16) * r + 127) / 255) << 16) | (((Channel(p, 8) * g + 127) / 255) << 8) |
         ((Channel(p, 0) * b + 127) / 255);
}

// The fixture starts the shared layer once for all its tests and ends it after the last.
// Brightness, font weight and canvas are global state that one test would hand on to the next, so
// SetUp puts them back each time. Loaded pictures are not released between tests, which is why the
// memory tests compare differences of PicturePixelBytes and not its total.
class Render : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char error[256] = "";
    ASSERT_TRUE(SharedInit(error, sizeof error)) << error;
  }
  static void TearDownTestSuite() { SharedEnd(); }
  void SetUp() override {
    // The reset belongs here and not only at the end of the tests that change it: a failed ASSERT
    // leaves its test early, before any reset written there.
    SetDrawBrightness(255, 255, 255);
    SetFontThickness(6);
    ASSERT_EQ(ClearScreen(), 0);
  }
};

// ---- Canvas --------------------------------------------------------------------------------------

TEST_F(Render, ClearScreenMakesEveryPixelBlack) {
  // SetUp has already cleared the canvas, so without this fill the test would pass even if
  // ClearScreen did nothing.
  FillCanvas(0x123456);
  EXPECT_EQ(ClearScreen(), 0);
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) ASSERT_EQ(CanvasPixels()[i], 0u) << i;
}

TEST_F(Render, MakeColorPacksAndClamps) {
  EXPECT_EQ(MakeColor(255, 255, 255), 0x00FFFFFFu);
  EXPECT_EQ(MakeColor(255, 0, 0), 0x00FF0000u);
  EXPECT_EQ(MakeColor(0, 0, 255), 0x000000FFu);
  EXPECT_EQ(MakeColor(0x12, 0x34, 0x56), 0x00123456u);
  EXPECT_EQ(MakeColor(300, -4, 128), 0x00FF0080u);
}

TEST_F(Render, FillCanvasRectIsClipped) {
  // The square covers -5 to 4 in both directions, so (4, 4) is its last visible pixel and (5, 5)
  // must stay black. The next call starts at column 635, which leaves column 634 untouched in the
  // same way. The last two calls, one beyond the right edge and one with a negative width, must
  // draw nothing.
  FillCanvasRect(-5, -5, 10, 10, 0xFF00FF00);  // the X byte is dropped
  FillCanvasRect(635, 475, 100, 100, 0x0000FF);
  FillCanvasRect(700, 10, 5, 5, 0x00FF00);
  FillCanvasRect(10, 10, -5, 5, 0x00FF00);
  EXPECT_EQ(At(0, 0), 0x00FF00u);
  EXPECT_EQ(At(4, 4), 0x00FF00u);
  EXPECT_EQ(At(5, 5), 0u);
  EXPECT_EQ(At(639, 479), 0x0000FFu);
  EXPECT_EQ(At(634, 479), 0u);
  EXPECT_EQ(At(10, 10), 0u);
}

// ---- Pictures and transparency -------------------------------------------------------------------

TEST_F(Render, TransparentDrawSkipsBlackAndBlendsAlpha) {
  // black opaque, red opaque, green half transparent, blue fully transparent, black half transparent
  const Pixels px = {0xFF000000, 0xFFFF0000, 0x8000FF00, 0x000000FF, 0x80000000};
  const int h = LoadImage(WritePng("trans.png", 5, 1, px).c_str(), 0);
  ASSERT_NE(h, kInvalidHandle);
  FillCanvas(0x404040);
  EXPECT_EQ(DrawImage(10, 20, h, 1), 0);
  EXPECT_EQ(At(10, 20), 0x404040u);  // black skipped
  EXPECT_EQ(At(11, 20), 0xFF0000u);
  EXPECT_TRUE(Near(At(12, 20), RefBlend(0x404040, 0x00FF00, 0x80))) << std::hex << At(12, 20);
  EXPECT_EQ(At(12, 20), RefBlend(0x404040, 0x00FF00, 0x80));
  EXPECT_EQ(At(13, 20), 0x404040u);  // alpha 0 skipped
  EXPECT_EQ(At(14, 20), 0x404040u);  // black skipped whatever its alpha
  EXPECT_EQ(At(15, 20), 0x404040u);  // nothing beyond the picture
}

TEST_F(Render, OpaqueDrawCopiesEveryPixelIncludingBlack) {
  // The last pixel has alpha 0 and still must come out blue in the opaque draw, so its colour has
  // to survive both the PNG file and the loader.
  const Pixels px = {0xFF000000, 0xFFFF0000, 0x8000FF00, 0x000000FF};
  const int h = LoadImage(WritePng("opaque.png", 4, 1, px).c_str(), 0);
  ASSERT_NE(h, kInvalidHandle);
  FillCanvas(0x404040);
  EXPECT_EQ(DrawImage(0, 0, h, 0), 0);
  EXPECT_EQ(At(0, 0), 0u);
  EXPECT_EQ(At(1, 0), 0xFF0000u);
  EXPECT_EQ(At(2, 0), 0x00FF00u);
  EXPECT_EQ(At(3, 0), 0x0000FFu);
  EXPECT_EQ(At(4, 0), 0x404040u);
}

TEST_F(Render, BmpAndBackslashPathsLoad) {
  const Pixels px = {0xFF102030, 0xFF405060};
  WriteBmp("sub/two.bmp", 2, 1, px);
  // On Linux a backslash is an ordinary character in a file name, so this path opens only if
  // LoadImage turns it into a slash.
  const std::string path = (TempDir() / "sub").string() + "\\two.bmp";
  const int h = LoadImage(path.c_str(), 0);
  ASSERT_NE(h, kInvalidHandle);
  EXPECT_EQ(DrawImage(0, 0, h, 0), 0);
  EXPECT_EQ(At(0, 0), 0x102030u);
  EXPECT_EQ(At(1, 0), 0x405060u);
}

TEST_F(Render, MissingOrUndecodableFileGivesInvalidHandle) {
  EXPECT_EQ(LoadImage((TempDir() / "no-such.png").string().c_str(), 0), kInvalidHandle);
  // This file exists and opens but cannot be decoded, which is another way to fail than the
  // missing file above.
  const std::string junk = (TempDir() / "junk.png").string();
  std::FILE* f = std::fopen(junk.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("this is not a picture at all", f);
  std::fclose(f);
  EXPECT_EQ(LoadImage(junk.c_str(), 0), kInvalidHandle);
  EXPECT_EQ(LoadImage(nullptr, 0), kInvalidHandle);

  // The handles start at 7 so that the loop below can tell whether a failed load wrote to the
  // array.
  int handles[4] = {7, 7, 7, 7};
  EXPECT_EQ(LoadImageSheet((TempDir() / "no-such.png").string().c_str(), 4, 2, 2, 1, 1, handles, 0), -1);
  EXPECT_EQ(LoadImageSheet(junk.c_str(), 4, 2, 2, 1, 1, handles, 0), -1);
  for (int v : handles) EXPECT_EQ(v, 7);
}

TEST_F(Render, InvalidHandleDrawsNothing) {
  FillCanvas(0x112233);
  const Pixels before = CanvasCopy();
  EXPECT_EQ(DrawImage(0, 0, kInvalidHandle, 0), -1);
  EXPECT_EQ(DrawImage(0, 0, kInvalidHandle, 1), -1);
  // These two are not the invalid handle but numbers no load here is expected to have given out,
  // one far too high and one negative. A bad handle returns -1, unlike a draw that merely falls
  // outside the canvas, which returns 0.
  EXPECT_EQ(DrawImage(0, 0, 1000000, 1), -1);
  EXPECT_EQ(DrawImage(0, 0, -7, 0), -1);
  EXPECT_EQ(CanvasCopy(), before);
}

// A picture whose every pixel differs, with black and partly transparent pixels in it.
Pixels Patterned(int w, int h) {
  Pixels px(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // In a wide picture the red term passes 255 from x = 27 on (20 + 27 * 9 = 263) and reaches
      // the alpha bits. Since those are all set by the OR with 0xFF000000, alpha stays 255 and
      // only the colour wraps.
      std::uint32_t p = 0xFF000000u | (static_cast<std::uint32_t>(20 + x * 9) << 16) |
                        (static_cast<std::uint32_t>(30 + y * 11) << 8) | static_cast<std::uint32_t>((x * y) & 0xFF);
      if ((x + y) % 7 == 0) p = 0xFF000000u;                    // black: transparent
      // This comes after the black case so that both can meet: at (2, 5) the sum 7 makes the pixel
      // black and 2 * 3 + 5 = 11 then lowers its alpha, giving 0x60000000. That black pixel with
      // partial alpha must still be skipped.
      if ((x * 3 + y) % 5 == 1) p = (p & 0x00FFFFFFu) | 0x60000000u;  // partly transparent
      if (x == 4 && y == 2) p = 0x00FFFFFFu;                    // alpha 0
      px[static_cast<std::size_t>(y) * w + x] = p;
    }
  }
  return px;
}

// What drawing the picture at (dx, dy) onto a canvas of `background` must give at (x, y).
std::uint32_t Expected(const Pixels& px, int w, int h, int dx, int dy, int x, int y, bool transparent,
                       std::uint32_t background) {
  const int sx = x - dx;
  const int sy = y - dy;
  if (sx < 0 || sy < 0 || sx >= w || sy >= h) return background;
  const std::uint32_t p = px[static_cast<std::size_t>(sy) * w + sx];
  const std::uint32_t rgb = p & 0x00FFFFFFu;
  const std::uint32_t a = p >> 24;
  // The order of these cases is the drawing rule. An opaque draw ignores alpha and copies black
  // too. A transparent draw first drops pure black whatever its alpha, then alpha 0, and blends
  // only what is left with an alpha below 255.
  if (!transparent) return rgb;
  if (rgb == 0 || a == 0) return background;
  if (a == 255) return rgb;
  return RefBlend(background, rgb, a);
}

TEST_F(Render, ClippingAtEveryEdge) {
  const int w = 13, h = 11;
  const Pixels px = Patterned(w, h);
  const int handle = LoadImage(WritePng("clip.png", w, h, px).c_str(), 0);
  ASSERT_NE(handle, kInvalidHandle);
  // The values sit on both sides of each edge for a picture 13 wide: -13 is just outside and -12
  // shows one column, 627 is the last full fit, 639 shows one column and 640 none. The list of
  // rows does the same for a height of 11. The extremes are halved so that x - dx and dx + w in
  // the checks cannot overflow an int.
  const int xs[] = {-100, -13, -12, -7, -1, 0, 1, 300, 626, 627, 630, 639, 640, 700, INT_MIN / 2, INT_MAX / 2};
  const int ys[] = {-100, -11, -10, -5, -1, 0, 1, 200, 468, 469, 475, 479, 480, 900, INT_MIN / 2, INT_MAX / 2};
  const std::uint32_t bg = 0x204060;
  for (int transparent = 0; transparent <= 1; ++transparent) {
    for (int dx : xs) {
      for (int dy : ys) {
        FillCanvas(bg);
        ASSERT_EQ(DrawImage(dx, dy, handle, transparent), 0);
        // Every pixel the picture can reach, plus the canvas border rows and columns.
        for (int y = 0; y < kScreenHeight; ++y) {
          const bool nearRows = y >= dy - 1 && y <= dy + h;
          for (int x = 0; x < kScreenWidth; ++x) {
            const bool nearCols = x >= dx - 1 && x <= dx + w;
            // The lists make 512 draws, and checking every pixel of each would take about 157
            // million assertions. The margin of one pixel round the picture shows drawing beyond
            // its bounds, and the border rows and columns are where a row that wraps to the other
            // side would appear.
            if (!(nearRows && nearCols) && x != 0 && y != 0 && x != kScreenWidth - 1 && y != kScreenHeight - 1)
              continue;
            const std::uint32_t want = Expected(px, w, h, dx, dy, x, y, transparent != 0, bg);
            ASSERT_EQ(At(x, y), want) << "draw at " << dx << "," << dy << " transparent " << transparent
                                      << " pixel " << x << "," << y;
          }
        }
      }
    }
  }
}

TEST_F(Render, FullyOutsideDrawsNothing) {
  const int handle = LoadImage(WritePng("out.png", 8, 8, Pixels(64, 0xFFFFFFFF)).c_str(), 0);
  ASSERT_NE(handle, kInvalidHandle);
  const Pixels before = CanvasCopy();
  for (auto [x, y] : std::array<std::pair<int, int>, 8>{{{-8, 0}, {640, 0}, {0, -8}, {0, 480}, {-8, -8},
                                                          {640, 480}, {-1000, 200}, {200, 5000}}}) {
    EXPECT_EQ(DrawImage(x, y, handle, 0), 0);
    EXPECT_EQ(DrawImage(x, y, handle, 1), 0);
  }
  EXPECT_EQ(CanvasCopy(), before);
  // The control for the checks above: with seven of its eight columns and rows cut off, the
  // picture still shows one pixel in the corner. This proves that the handle does draw something
  // when part of it is visible.
  DrawImage(-7, -7, handle, 1);
  EXPECT_EQ(At(0, 0), 0xFFFFFFu);
  EXPECT_EQ(At(1, 0), 0u);
}

// ---- Sheets --------------------------------------------------------------------------------------

TEST_F(Render, SheetCellKIsColumnKModColumnsRowKDivColumns) {
  const int columns = 3, rows = 2, cw = 4, ch = 5;
  // The picture is 14 by 11 while the grid needs only 12 by 10, so a loader that derived the cell
  // size from the picture instead of using cw and ch would cut the wrong cells.
  const int w = columns * cw + 2, h = rows * ch + 1;  // a picture a little larger than the sheet
  Pixels px(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Red holds the column and green the row, each plus one, so every pixel tells where in the
      // sheet it came from and a cell cut from the wrong place cannot match.
      px[static_cast<std::size_t>(y) * w + x] =
          0xFF000000u | (static_cast<std::uint32_t>(x + 1) << 16) | (static_cast<std::uint32_t>(y + 1) << 8) | 0x80;
    }
  }
  const std::string path = WritePng("sheet.png", w, h, px);
  int handles[6];
  std::fill(std::begin(handles), std::end(handles), -5);
  ASSERT_EQ(LoadImageSheet(path.c_str(), 5, columns, rows, cw, ch, handles, 0), 0);
  EXPECT_EQ(handles[5], -5);  // only `cells` handles filled
  for (int k = 0; k < 5; ++k) {
    ASSERT_NE(handles[k], kInvalidHandle);
    for (int j = 0; j < k; ++j) EXPECT_NE(handles[k], handles[j]);
    ClearScreen();
    ASSERT_EQ(DrawImage(100, 50, handles[k], 0), 0);
    // Cells count along a row first. With three columns, cell 4 is column 1 of row 1 and starts at
    // (4, 5) in the picture.
    const int left = (k % columns) * cw, top = (k / columns) * ch;
    // The loops reach one pixel beyond the cell on each side, where the cleared canvas must still
    // be black. A cell that also drew its neighbour's pixels would show there.
    for (int y = -1; y <= ch; ++y) {
      for (int x = -1; x <= cw; ++x) {
        const bool inside = x >= 0 && y >= 0 && x < cw && y < ch;
        const std::uint32_t want = inside ? px[static_cast<std::size_t>(top + y) * w + left + x] & 0x00FFFFFFu : 0;
        ASSERT_EQ(At(100 + x, 50 + y), want) << "cell " << k << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(Render, SheetLargerThanItsPictureFailsAndFillsNothing) {
  const std::string path = WritePng("small.png", 8, 8, Pixels(64, 0xFFFFFFFF));
  int handles[8];
  std::fill(std::begin(handles), std::end(handles), 42);
  // Two columns of 5 need 10 pixels and the picture has 8. Each of the next calls breaks one other
  // condition, and all must fail before writing any handle.
  EXPECT_EQ(LoadImageSheet(path.c_str(), 4, 2, 2, 5, 4, handles, 0), -1);   // too wide
  EXPECT_EQ(LoadImageSheet(path.c_str(), 4, 2, 2, 4, 5, handles, 0), -1);   // too high
  EXPECT_EQ(LoadImageSheet(path.c_str(), 5, 2, 2, 4, 4, handles, 0), -1);   // more cells than the grid
  EXPECT_EQ(LoadImageSheet(path.c_str(), 0, 2, 2, 4, 4, handles, 0), -1);
  EXPECT_EQ(LoadImageSheet(path.c_str(), 4, 2, 2, 0, 4, handles, 0), -1);
  EXPECT_EQ(LoadImageSheet(path.c_str(), 4, 2, 2, 4, 4, nullptr, 0), -1);
  EXPECT_EQ(LoadImageSheet(path.c_str(), INT_MAX, INT_MAX, 1, 1, 1, handles, 0), -1);  // more than the table
  for (int v : handles) EXPECT_EQ(v, 42);
  // The control: the same picture with arguments that fit does load, so the failures above came
  // from the arguments and not from the file. It has to follow the loop because it overwrites the
  // handles.
  EXPECT_EQ(LoadImageSheet(path.c_str(), 4, 2, 2, 4, 4, handles, 0), 0);
}

TEST_F(Render, TransparentSheetCellsKeepTheirOwnSpans) {
  // Two 3x1 cells: the first opaque except its middle (black), the second partly transparent.
  const Pixels px = {0xFFFF0000, 0xFF000000, 0xFF00FF00, 0x800000FF, 0x800000FF, 0xFF0000FF};
  int handles[2];
  ASSERT_EQ(LoadImageSheet(WritePng("tsheet.png", 6, 1, px).c_str(), 2, 2, 1, 3, 1, handles, 0), 0);
  FillCanvas(0x808080);
  DrawImage(0, 0, handles[0], 1);
  DrawImage(0, 1, handles[1], 1);
  EXPECT_EQ(At(0, 0), 0xFF0000u);
  EXPECT_EQ(At(1, 0), 0x808080u);
  EXPECT_EQ(At(2, 0), 0x00FF00u);
  // In the sheet the pixel to the right of the first cell belongs to the second cell. Background
  // here shows that the green run ended at the cell's own edge.
  EXPECT_EQ(At(3, 0), 0x808080u);
  // The blend works out to 64 for red and green and 192 for blue, so 0x4040C0.
  EXPECT_EQ(At(0, 1), RefBlend(0x808080, 0x0000FF, 0x80));
  EXPECT_EQ(At(2, 1), 0x0000FFu);
}

// ---- Variants: the same picture with other words --------------------------------------------------

// Draws handle `a` and then handle `b` over the same background, at every position, opaque and transparent, at
// full and at lowered brightness; every canvas pixel must match.
void ExpectSameDrawing(int a, int b, const char* what) {
  // The last two positions cut the picture at the top left and at the bottom right, so clipping is
  // compared as well as whole draws.
  const int at[][2] = {{0, 0}, {100, 37}, {-5, -3}, {633, 475}};
  for (const auto& xy : at) {
    for (int transparent = 0; transparent <= 1; ++transparent) {
      for (int bright : {255, 130}) {
        // Only red and blue are lowered while green stays at 255, so a channel scaled by the wrong
        // factor would show as a difference.
        SetDrawBrightness(bright, 255, bright);
        FillCanvas(0x305070);
        DrawImage(xy[0], xy[1], a, transparent);
        const Pixels want = CanvasCopy();
        // The background is filled again before the second draw. Otherwise transparent pixels
        // would blend over the first drawing and the comparison would fail for equal pictures.
        FillCanvas(0x305070);
        DrawImage(xy[0], xy[1], b, transparent);
        ASSERT_EQ(CanvasCopy(), want) << what << " at " << xy[0] << "," << xy[1] << " transparent " << transparent
                                      << " brightness " << bright;
      }
    }
  }
  SetDrawBrightness(255, 255, 255);
  EXPECT_EQ(PictureMeanColor(a, 0x102030), PictureMeanColor(b, 0x102030)) << what;
}

TEST_F(Render, AVariantDrawsAsItsWholePictureAndKeepsOnlyWhatDiffers) {
  const int w = 400, h = 50;
  const Pixels base = Patterned(w, h);
  Pixels words = base;
  // The edits here and below change 7 + 1 + 1 + 280 = 289 of 20000 pixels, under 2 percent, which
  // leaves ample room below the limit of a tenth of the whole picture's bytes.
  for (int x = 2; x < 9; ++x) words[3 * w + x] = 0xFFF0E0D0u;  // new colour in part of a row
  words[7 * w + 5] = (words[7 * w + 5] & 0x00FFFFFFu) | 0x30000000u;  // a pixel whose alpha alone differs
  words[10 * w + 0] = 0xFF000000u;                                     // black: see-through in a transparent draw
  for (int x = 100; x < 380; ++x) words[40 * w + x] = 0x80123456u;     // a long stretch, partly transparent
  const int baseHandle = LoadImage(WritePng("words_ja.png", w, h, base).c_str(), 0);
  ASSERT_NE(baseHandle, kInvalidHandle);
  const std::string path = WritePng("words_en.png", w, h, words);

  // PicturePixelBytes is a running total, so the cost of one load is the difference around it. The
  // base is loaded before this reading, and the total is read again before the whole picture is
  // loaded, so that neither counts for the variant.
  std::size_t bytes = PicturePixelBytes();
  const int variant = LoadImageVariant(path.c_str(), baseHandle);
  ASSERT_NE(variant, kInvalidHandle);
  const std::size_t variantBytes = PicturePixelBytes() - bytes;
  bytes = PicturePixelBytes();
  const int whole = LoadImage(path.c_str(), 0);
  ASSERT_NE(whole, kInvalidHandle);
  const std::size_t wholeBytes = PicturePixelBytes() - bytes;
  EXPECT_GE(wholeBytes, static_cast<std::size_t>(w) * h * 5);  // every pixel's colour and alpha
  EXPECT_LT(variantBytes, wholeBytes / 10);
  ExpectSameDrawing(whole, variant, "variant");

  // Another size is kept whole; a variant of a variant and a picture without a base draw as they should.
  const std::string taller = WritePng("words_tall.png", w, h + 1, Patterned(w, h + 1));
  struct Case {
    const char* what;
    std::string path;
    int base;
    bool small;
  } cases[] = {{"another size", taller, baseHandle, false},
               {"a variant's variant", path, variant, true},
               {"no base", path, kInvalidHandle, false}};
  // A base of another size or an invalid base must not fail the load: the picture is then kept in
  // full, at no less than 400 * 50 * 5 = 100000 bytes. A variant may itself serve as a base and
  // still saves memory.
  for (const Case& c : cases) {
    bytes = PicturePixelBytes();
    const int handle = LoadImageVariant(c.path.c_str(), c.base);
    ASSERT_NE(handle, kInvalidHandle) << c.what;
    const std::size_t kept = PicturePixelBytes() - bytes;
    if (c.small) {
      EXPECT_LT(kept, wholeBytes / 10) << c.what;
    } else {
      EXPECT_GE(kept, static_cast<std::size_t>(w) * h * 5) << c.what;
    }
    // The whole picture is loaded only after `kept` has been worked out, so its bytes do not count
    // towards the case being measured.
    ExpectSameDrawing(LoadImage(c.path.c_str(), 0), handle, c.what);
  }
  EXPECT_EQ(LoadImageVariant((TempDir() / "none.png").string().c_str(), baseHandle), kInvalidHandle);
}

TEST_F(Render, VariantSheetCellsDrawAsTheWholeSheetsCells) {
  const int w = 60, h = 40;
  Pixels base(static_cast<std::size_t>(w) * h);
  // The factor runs from 1 to 15, so the greys go from 0x101010 to 0xF0F0F0 and no pixel is black.
  // The saving measured below therefore cannot come from black that takes no memory.
  for (std::size_t i = 0; i < base.size(); ++i) base[i] = 0xFF000000u | static_cast<std::uint32_t>(0x101010 * (i % 15 + 1));
  Pixels words = base;
  words[20 * w + 40] = 0xFFFF00FFu;  // in the second cell
  int cells[2], variantCells[2], wholeCells[2];
  ASSERT_EQ(LoadImageSheet(WritePng("opaque_ja.png", w, h, base).c_str(), 2, 2, 1, 30, 40, cells, 0), 0);
  const std::string path = WritePng("opaque_en.png", w, h, words);
  const std::size_t before = PicturePixelBytes();
  // The base is named by the sheet's second cell and not its first, yet both cells of the variant
  // must come out right. The limit in the next check is 60 * 40 = 2400 bytes, less than one byte
  // for each pixel of the sheet.
  ASSERT_EQ(LoadImageSheetVariant(path.c_str(), cells[1], 2, 2, 1, 30, 40, variantCells), 0);
  EXPECT_LT(PicturePixelBytes() - before, static_cast<std::size_t>(w) * h);
  ASSERT_EQ(LoadImageSheet(path.c_str(), 2, 2, 1, 30, 40, wholeCells, 0), 0);
  ExpectSameDrawing(wholeCells[0], variantCells[0], "cell 0");
  ExpectSameDrawing(wholeCells[1], variantCells[1], "cell 1");
  FillCanvas(0);
  DrawImage(0, 0, variantCells[1], 0);
  // The changed pixel is at column 40 of the sheet, and the second cell starts at column 30, so it
  // appears at column 10. The comparisons above would also pass if both loads had lost the change,
  // so it is checked here by its colour.
  EXPECT_EQ(At(10, 20), 0xFF00FFu);
}

// Black takes no memory: a sprite on a large black sheet costs little, and is drawn as it was decoded.
TEST_F(Render, MostlyBlackPicturesKeepLittleAndDrawTheirBlack) {
  const int w = 300, h = 200;
  Pixels px(static_cast<std::size_t>(w) * h, 0xFF000000u);
  for (int y = 50; y < 60; ++y) {
    for (int x = 100; x < 110; ++x) px[static_cast<std::size_t>(y) * w + x] = 0xFF00C000u | static_cast<std::uint32_t>(x);
  }
  px[55 * w + 104] = 0x00000000u;   // black inside the sprite, alpha 0
  px[55 * w + 105] = 0x70FF0000u;   // partly transparent
  px[120 * w + 299] = 0x00FFFFFFu;  // white, alpha 0: drawn only by an opaque draw
  const std::size_t before = PicturePixelBytes();
  const int handle = LoadImage(WritePng("sparse.png", w, h, px).c_str(), 0);
  ASSERT_NE(handle, kInvalidHandle);
  // The limit is 30000 bytes for 60000 pixels. The sprite has only 100 pixels, so a store that
  // kept every pixel at even one byte would fail.
  EXPECT_LT(PicturePixelBytes() - before, static_cast<std::size_t>(w) * h / 2);
  const std::uint32_t bg = 0x204060;
  for (int transparent = 0; transparent <= 1; ++transparent) {
    // At x = -150 the sprite falls off the left edge while the lone white pixel of column 299
    // lands at 149. At (500, 400) the sprite is visible and the white pixel is cut off. The
    // background is not black, so black that an opaque draw leaves out would show.
    for (const auto& at : {std::array<int, 2>{0, 0}, std::array<int, 2>{-150, 30}, std::array<int, 2>{500, 400}}) {
      FillCanvas(bg);
      ASSERT_EQ(DrawImage(at[0], at[1], handle, transparent), 0);
      for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
          ASSERT_EQ(At(x, y), Expected(px, w, h, at[0], at[1], x, y, transparent != 0, bg))
              << "at " << at[0] << "," << at[1] << " transparent " << transparent << " pixel " << x << "," << y;
        }
      }
    }
  }
}

// ---- Brightness ----------------------------------------------------------------------------------

TEST_F(Render, BrightnessScalesPicturesPerChannel) {
  const Pixels px = {0xFF80FF40, 0x80FFFFFF, 0xFFC0C0C0};
  const int h = LoadImage(WritePng("bright.png", 3, 1, px).c_str(), 0);
  ASSERT_NE(h, kInvalidHandle);
  SetDrawBrightness(128, 255, 0);
  FillCanvas(0x202020);
  DrawImage(0, 0, h, 0);
  DrawImage(0, 1, h, 1);
  EXPECT_EQ(At(0, 0), Scaled(0x80FF40, 128, 255, 0));
  EXPECT_EQ(At(1, 0), Scaled(0xFFFFFF, 128, 255, 0));
  EXPECT_EQ(At(0, 1), Scaled(0x80FF40, 128, 255, 0));
  // The picture's colour is scaled first and then blended over the background, which is not
  // scaled. White at (128, 255, 0) becomes 0x80FF00, and blending it at alpha 0x80 over 0x202020
  // gives 0x509010.
  EXPECT_EQ(At(1, 1), RefBlend(0x202020, Scaled(0xFFFFFF, 128, 255, 0), 0x80));
  EXPECT_EQ(At(2, 1), Scaled(0xC0C0C0, 128, 255, 0));

  SetDrawBrightness(0, 0, 0);
  DrawImage(0, 2, h, 0);
  EXPECT_EQ(At(0, 2), 0u);
  EXPECT_EQ(At(2, 2), 0u);

  // Out-of-range values are clamped: (300, -5, 255) is (255, 0, 255).
  SetDrawBrightness(300, -5, 255);
  DrawImage(0, 3, h, 0);
  EXPECT_EQ(At(0, 3), 0x800040u);

  // Full brightness again: exact colours.
  SetDrawBrightness(255, 255, 255);
  DrawImage(0, 4, h, 0);
  EXPECT_EQ(At(0, 4), 0x80FF40u);
}

TEST_F(Render, BrightnessIsExactOnWidePicturesAndSpans) {
  // Wide rows take the vectorized path; every pixel must still be round(v * b / 255).
  const int w = 37, h = 3;
  Pixels px(static_cast<std::size_t>(w) * h);
  for (int i = 0; i < w * h; ++i) {
    // The OR with 0x010101 keeps every channel above 0, so the only black pixels are those made on
    // purpose in the next step.
    std::uint32_t p = 0xFF000000u | ((static_cast<std::uint32_t>(i) * 7919u) & 0x00FFFFFFu) | 0x010101u;
    if (i % 11 == 5) p = 0xFF000000u;                          // transparent black
    if (i % 13 == 7) p = (p & 0x00FFFFFFu) | 0x9A000000u;      // blended
    px[static_cast<std::size_t>(i)] = p;
  }
  const int handle = LoadImage(WritePng("wide.png", w, h, px).c_str(), 0);
  ASSERT_NE(handle, kInvalidHandle);
  for (auto [r, g, b] : std::array<std::array<int, 3>, 4>{{{77, 200, 13}, {128, 128, 128}, {5, 5, 5}, {254, 0, 255}}}) {
    SetDrawBrightness(r, g, b);
    for (int transparent = 0; transparent <= 1; ++transparent) {
      FillCanvas(0x405060);
      // Starting at -2 cuts the 37 columns to 35, an odd count, so a loop that takes several
      // pixels at a time also has a remainder to finish. It is also why the expected pixel is read
      // at x + 2.
      DrawImage(-2, 7, handle, transparent);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w - 2; ++x) {
          const std::uint32_t p = px[static_cast<std::size_t>(y) * w + x + 2];
          const std::uint32_t rgb = p & 0x00FFFFFFu, a = p >> 24;
          std::uint32_t want = Scaled(rgb, r, g, b);
          if (transparent != 0) {
            // Whether a pixel counts as black is decided by its colour before scaling. At
            // brightness 5 a channel of 1 scales to (5 + 127) / 255 = 0, and such a pixel must be
            // drawn as black, not skipped.
            if (rgb == 0) want = 0x405060;
            else if (a != 255) want = RefBlend(0x405060, Scaled(rgb, r, g, b), a);
          }
          ASSERT_EQ(At(x, 7 + y), want) << x << "," << y << " brightness " << r << "," << g << "," << b;
        }
      }
    }
  }
}

TEST_F(Render, BrightnessScalesText) {
  SetDrawBrightness(255, 0, 0);
  DrawText(10, 10, "ABC 漢字", MakeColor(255, 255, 255), 0);
  int changed = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 120; ++x) {
      const std::uint32_t p = At(x, y);
      if (p != 0) ++changed;
      // With green and blue brightness at 0, white text may leave only red on the black canvas.
      // The count of changed pixels below keeps the test from passing when no text is drawn at
      // all.
      ASSERT_EQ(p & 0x00FFFFu, 0u) << x << "," << y;
    }
  }
  EXPECT_GT(changed, 20);
  ClearScreen();
  SetDrawBrightness(0, 0, 0);
  DrawText(10, 10, "ABC", MakeColor(255, 255, 255), MakeColor(255, 255, 255));
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) ASSERT_EQ(CanvasPixels()[i], 0u);
}

// ---- Text ----------------------------------------------------------------------------------------

struct Box {
  // The bounds start inverted so that the first changed pixel sets all four through min and max.
  // While count is 0 they mean nothing, so a test must check count as well.
  int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
  int count = 0;
};

Box ChangedBox(const Pixels& before) {
  Box b;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (At(x, y) != before[static_cast<std::size_t>(y) * kScreenWidth + x]) {
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x);
        b.y1 = std::max(b.y1, y);
        ++b.count;
      }
    }
  }
  return b;
}

TEST_F(Render, TextChangesPixelsOnlyWithinItsBox) {
  for (int thickness : {6, 9}) {
    SetFontThickness(thickness);
    for (const char* text : {"Score 12345", "あいうえお", "ヌベラシューター", "現在のモード：追加", "ｱｲｳｴｵ"}) {
      ClearScreen();
      const Pixels before = CanvasCopy();
      DrawText(100, 200, text, MakeColor(255, 255, 255), 0);
      const Box b = ChangedBox(before);
      const int width = CanvasTextWidth(text);
      EXPECT_GT(b.count, 20) << text;
      EXPECT_GT(width, 0) << text;
      // One pixel to the left of the start and one past the measured width are allowed, which
      // leaves room for slight overhang in either weight.
      EXPECT_GE(b.x0, 100 - 1) << text;
      EXPECT_LE(b.x1, 100 + width) << text;
      EXPECT_GE(b.y0, 200) << text;
      EXPECT_LE(b.y1, 200 + kCanvasTextHeight) << text;
    }
  }
}

TEST_F(Render, TextWidths) {
  EXPECT_EQ(CanvasTextWidth(""), 0);
  // ASCII and half-width kana take 8 pixels and full-width characters 16, counted by character and
  // not by UTF-8 byte: "あ" is three bytes long and 16 wide, and "AB漢字" is 2 * 8 + 2 * 16 = 48. The
  // bold weight must not change the widths, or text would move when the weight does.
  EXPECT_EQ(CanvasTextWidth("abc"), 24);
  EXPECT_EQ(CanvasTextWidth("あ"), 16);
  EXPECT_EQ(CanvasTextWidth("ｱ"), 8);
  EXPECT_EQ(CanvasTextWidth("AB漢字"), 48);
  SetFontThickness(9);
  EXPECT_EQ(CanvasTextWidth("AB漢字"), 48);
}

// The programs' measure: the widest line, as far as the drawn pixels reach; ten full-width characters are
// 160 pixels, so a Japanese line centred by it stays where counting characters put it.
TEST_F(Render, GetTextWidthMeasuresTheWidestLineAsDrawn) {
  EXPECT_EQ(GetTextWidth(nullptr), 0);
  EXPECT_EQ(GetTextWidth("Ｐを押すと再開するよ"), 160);
  // The lines measure 16, 48 and 8 pixels. The result is the widest of them, not their sum.
  EXPECT_EQ(GetTextWidth("ab\nあいう\nc"), 48);
  const char* const texts[] = {"Press P to resume", "Wide WWW mmm", "i.l,j"};
  for (const char* text : texts) {
    ClearScreen();
    EXPECT_EQ(GetTextWidth(text), CanvasTextWidth(text)) << text;
    DrawText(100, 100, text, MakeColor(255, 255, 255), 0);
    int right = -1;
    // The scan runs to the right edge of the canvas and not just to the measured width, so ink
    // beyond the measure is found and fails the second check below.
    for (int y = 96; y < 124; ++y)
      for (int x = 90; x < kScreenWidth; ++x)
        if (At(x, y) != 0 && x > right) right = x;
    EXPECT_GT(right, 100 + GetTextWidth(text) - 8) << text;  // the last glyph ends near the measured end
    EXPECT_LE(right, 100 + GetTextWidth(text)) << text;
  }
}

TEST_F(Render, SameTextTwiceGivesIdenticalPixels) {
  FillCanvas(0x336699);
  DrawText(37, 91, "ステージ 3 クリア！", MakeColor(255, 0, 0), 0);
  const Pixels first = CanvasCopy();
  FillCanvas(0x336699);
  DrawText(37, 91, "ステージ 3 クリア！", MakeColor(255, 0, 0), 0);
  EXPECT_EQ(CanvasCopy(), first);
  FillCanvas(0x336699);
  // The formatted call has no edge argument, so it must match DrawText with edge 0, down to the
  // pixel.
  DrawTextFormat(37, 91, MakeColor(255, 0, 0), "%s %d %s", "ステージ", 3, "クリア！");
  EXPECT_EQ(CanvasCopy(), first);
}

TEST_F(Render, BoldDiffersFromNormal) {
  DrawText(0, 0, "残り弾数", MakeColor(255, 255, 255), 0);
  const Pixels normal = CanvasCopy();
  ClearScreen();
  SetFontThickness(9);
  DrawText(0, 0, "残り弾数", MakeColor(255, 255, 255), 0);
  EXPECT_NE(CanvasCopy(), normal);
  long sumNormal = 0, sumBold = 0;
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
    // The text is white on black, so the blue byte of a pixel says how much ink it has, and the
    // sum compares the weight of the two drawings. That they merely differ would not show which
    // one is bolder.
    sumNormal += normal[static_cast<std::size_t>(i)] & 0xFF;
    sumBold += CanvasPixels()[i] & 0xFF;
  }
  EXPECT_GT(sumBold, sumNormal);
}

// The dot under "！" and "？" stays apart from the stroke above it in both weights: some row between the
// glyph's first and last inked rows is (nearly) blank. Bold once grew the stroke into the dot.
TEST_F(Render, ExclamationAndQuestionMarksKeepTheirDotInBothWeights) {
  for (int thickness : {6, 9}) {
    for (const char* mark : {"！", "？", "押してね！"}) {
      SetFontThickness(thickness);
      ClearScreen();
      const int width = CanvasTextWidth(mark);
      const int markWidth = CanvasTextWidth("！");
      DrawText(0, 0, mark, MakeColor(255, 255, 255), 0);
      int first = -1, last = -1;
      int rowMax[24] = {};
      for (int y = 0; y < 24; ++y) {
        // Only the columns of the last character are read. In "押してね！" the text is 80 pixels wide
        // and the mark starts at 64, so the kana before it cannot fill the blank row.
        for (int x = width - markWidth; x < width; ++x) rowMax[y] = std::max<int>(rowMax[y], Channel(At(x, y), 0));
        if (rowMax[y] >= 96) {
          if (first < 0) first = y;
          last = y;
        }
      }
      ASSERT_GE(first, 0) << mark << " draws nothing at thickness " << thickness;
      bool gap = false;
      // The first and last rows reach 96 by definition, so a row below 64 can only lie between
      // them. Values from 64 to 95 count neither as ink nor as a gap, which keeps faint smoothing
      // from deciding the result.
      for (int y = first; y <= last; ++y) gap = gap || rowMax[y] < 64;
      EXPECT_TRUE(gap) << "the dot of " << mark << " runs into its stroke at thickness " << thickness;
    }
  }
}

// English is drawn in the gothic's own Latin letters: every printable ASCII character has a glyph of its own
// (no missing-glyph box, which would look the same for all), half a kanji wide, in both weights.
TEST_F(Render, EveryPrintableAsciiCharacterHasItsOwnGlyphInBothWeights) {
  for (int thickness : {6, 9}) {
    SetFontThickness(thickness);
    std::vector<Pixels> cells;
    // The range starts after the space, which has no ink and would fail the check that something
    // is drawn. The list of earlier cells is made anew for each weight, so characters are compared
    // only within one weight.
    for (char c = '!'; c <= '~'; ++c) {
      const char text[2] = {c, '\0'};
      SCOPED_TRACE(std::string(text) + " at thickness " + std::to_string(thickness));
      EXPECT_EQ(CanvasTextWidth(text), 8);
      ClearScreen();
      DrawText(0, 0, text, MakeColor(255, 255, 255), 0);
      Pixels cell;
      // The cell is ten columns wide although the character measures eight, so ink that runs
      // slightly over is compared too. The canvas must be cleared for each character, or leftovers
      // of the last one would make every cell look different.
      for (int y = 0; y < 20; ++y) cell.insert(cell.end(), CanvasPixels() + y * kScreenWidth, CanvasPixels() + y * kScreenWidth + 10);
      EXPECT_TRUE(std::any_of(cell.begin(), cell.end(), [](std::uint32_t p) { return Channel(p, 0) >= 96; }));
      EXPECT_EQ(std::count(cells.begin(), cells.end(), cell), 0) << "the same picture as an earlier character";
      cells.push_back(cell);
    }
  }
  SetFontThickness(6);
}

// The Latin marks with a separate dot keep it apart from their stroke in both weights, as the full-width ones do:
// a (nearly) blank row lies between the first and the last inked row.
TEST_F(Render, LatinDotsStayApartInBothWeights) {
  for (int thickness : {6, 9}) {
    for (const char* mark : {"!", "?", "i", "j", ":", ";"}) {
      SetFontThickness(thickness);
      ClearScreen();
      DrawText(0, 0, mark, MakeColor(255, 255, 255), 0);
      int first = -1, last = -1;
      int rowMax[16] = {};
      for (int y = 0; y < 16; ++y) {
        // Nine columns cover the 8 pixel cell and one more for overhang. The thresholds below work
        // as in the test of the full-width marks.
        for (int x = 0; x < 9; ++x) rowMax[y] = std::max<int>(rowMax[y], Channel(At(x, y), 0));
        if (rowMax[y] >= 96) {
          if (first < 0) first = y;
          last = y;
        }
      }
      ASSERT_GE(first, 0) << mark << " draws nothing at thickness " << thickness;
      bool gap = false;
      for (int y = first; y <= last; ++y) gap = gap || rowMax[y] < 64;
      EXPECT_TRUE(gap) << "the dot of " << mark << " runs into its stroke at thickness " << thickness;
    }
  }
  SetFontThickness(6);
}

// One weight per text: a kana whose parts the bold growth would run together (the dots of ホ, voiced and
// semi-voiced marks) keeps them apart without looking thinner than its neighbours in a word: it grows from its
// normal weight nearly as much as kana of one stroke group do (grown sideways only, it grew a fifth less).
TEST_F(Render, KanaWithSeparateMarksAreAsBoldAsTheirNeighbours) {
  // The lambda returns the ink of the bold glyph divided by that of the normal one, summed over a
  // square larger than the 16 pixel character. A ratio lets kana with much ink be compared with
  // kana that have little.
  const auto growth = [](const char* text) {
    long sum[2] = {0, 0};
    for (int weight = 0; weight < 2; ++weight) {
      SetFontThickness(weight == 0 ? 6 : 9);
      ClearScreen();
      DrawText(0, 0, text, MakeColor(255, 255, 255), 0);
      for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) sum[weight] += Channel(At(x, y), 0);
      }
    }
    return static_cast<double>(sum[1]) / static_cast<double>(sum[0]);
  };
  double typical = 0;
  const char* const plain[] = {"ト", "ス", "タ", "フ"};
  for (const char* kana : plain) typical += growth(kana) / 4;
  for (const char* kana : {"ホ", "ボ", "ポ", "ぼ"}) {
    const double grown = growth(kana);
    // The limit is relative to the average of the four plain kana: if those grew by a factor of
    // 1.5, each marked kana would have to grow by more than 0.86 * 1.5 = 1.29.
    EXPECT_GT(grown, 0.86 * typical) << kana << " grows by " << grown << ", one-group kana by " << typical;
  }
  SetFontThickness(6);
}

TEST_F(Render, EdgeColourSurroundsTheText) {
  DrawText(50, 50, "I", MakeColor(255, 0, 0), MakeColor(0, 0, 255));
  bool red = false, blue = false;
  for (int y = 48; y < 70; ++y) {
    for (int x = 48; x < 62; ++x) {
      if (Channel(At(x, y), 16) > 200) red = true;
      if (Channel(At(x, y), 0) > 200) blue = true;
    }
  }
  EXPECT_TRUE(red);
  EXPECT_TRUE(blue);
  ClearScreen();
  DrawText(50, 50, "I", MakeColor(255, 0, 0), 0);
  // The control: the same red text without an edge colour leaves no blue anywhere, so the blue
  // found above came from the edge argument.
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) ASSERT_EQ(CanvasPixels()[i] & 0xFF, 0u);
}

TEST_F(Render, TextIsClippedAtTheEdges) {
  // Drawn whole, well inside the picture, the text is the reference. Drawn across an edge or beyond it, every
  // pixel inside the picture must be the reference's pixel at the same place in the text, and black where
  // the text is not: nothing wraps to the other side, nothing is lost short of the edge.
  constexpr int kRefX = 200, kRefY = 200;
  const char* const text = "クリップ test";
  DrawText(kRefX, kRefY, text, MakeColor(255, 255, 255), MakeColor(255, 0, 0));
  const Pixels reference = CanvasCopy();
  // These start as an inverted box, so `right` stays -1 if nothing was drawn. The checks after the
  // loop make sure the reference was not itself cut by an edge, as every comparison below builds
  // on it.
  int left = kScreenWidth, right = -1, top = kScreenHeight, bottom = -1;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (At(x, y) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  ASSERT_GE(right, 0) << "the reference text drew nothing";
  // Far from every edge, so the reference holds the whole text.
  ASSERT_GT(left, 100);
  ASSERT_LT(right, kScreenWidth - 100);
  ASSERT_GT(top, 100);
  ASSERT_LT(bottom, kScreenHeight - 100);

  const struct {
    int x, y;
    // False asks for nothing and does not claim that the canvas stays black. At (639, 0) the first
    // column of the text still lies on the canvas, and the comparison alone decides what it must
    // show.
    bool showsPart;  // some of the text lies inside: the comparison is not only of black with black
  } places[] = {{-20, -8, true},   {630, 470, true},  {0, 475, true},     {100, -15, true},   {-500, 0, false},
                {639, 0, false},   {640, 100, false}, {100, 480, false},  {-120, 100, false}, {100, -20, false},
                {5000, 5000, false}, {-5000, -5000, false}};
  for (const auto& place : places) {
    const int x = place.x, y = place.y;
    ClearScreen();
    DrawText(x, y, text, MakeColor(255, 255, 255), MakeColor(255, 0, 0));
    int wrong = 0, lit = 0, firstWrongX = -1, firstWrongY = -1;
    for (int py = 0; py < kScreenHeight; ++py) {
      for (int px = 0; px < kScreenWidth; ++px) {
        // This moves a canvas pixel to its place in the reference. For text at (-20, -8), canvas
        // pixel (0, 0) matches reference pixel (220, 208). Places that fall outside the reference
        // canvas hold no text, so black is expected there.
        const int sx = px - x + kRefX, sy = py - y + kRefY;
        const bool inside = sx >= 0 && sx < kScreenWidth && sy >= 0 && sy < kScreenHeight;
        const std::uint32_t want = inside ? reference[static_cast<std::size_t>(sy * kScreenWidth + sx)] : 0;
        lit += At(px, py) != 0 ? 1 : 0;
        // The mismatch is tested before wrong++ so that only wrong pixels are counted, and the
        // position is stored only while the count is still 0, which makes it the first one.
        if (At(px, py) != want && wrong++ == 0) firstWrongX = px, firstWrongY = py;
      }
    }
    EXPECT_EQ(wrong, 0) << "text at (" << x << ", " << y << "): " << wrong << " pixels differ, the first at ("
                        << firstWrongX << ", " << firstWrongY << ")";
    if (place.showsPart) {
      EXPECT_GT(lit, 0) << "text at (" << x << ", " << y << ")";
    }
  }
}

TEST_F(Render, UncachedCharacterIsRasterizedOnFirstUse) {
  // A JIS level 2 kanji (not in the start-up set) and a character outside the BMP.
  PrepareGlyphs("鑑");
  DrawText(0, 0, "鑑", MakeColor(255, 255, 255), 0);
  int lit = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) lit += At(x, y) != 0;
  EXPECT_GT(lit, 20);
  DrawText(0, 20, "\xF0\x9F\x98\x80", MakeColor(255, 255, 255), 0);  // no glyph in the font: no crash
  // The bytes 0xFF and 0xFE never occur in valid UTF-8. As with the line before, no pixels are
  // checked: the test passes if the calls return.
  DrawText(0, 40, "\xFF\xFE broken", MakeColor(255, 255, 255), 0);
}

TEST_F(Render, DrawingPreparedGlyphsAndPicturesAllocatesNothing) {
  const int h = LoadImage(WritePng("alloc.png", 13, 11, Patterned(13, 11)).c_str(), 0);
  ASSERT_NE(h, kInvalidHandle);
  SetFontThickness(9);
  PrepareGlyphs("鑑");
  // Everything that may allocate, such as writing and loading the picture and preparing the
  // glyphs, has to come before this line. Characters drawn in the loop must be in the start-up set
  // or prepared above.
  StartCountingAllocations();
  for (int i = 0; i < 3; ++i) {
    DrawText(460, 100, "残り弾数", MakeColor(0, 0, 255), 0);
    DrawTextFormat(460, 120, MakeColor(0, 0, 255), "%d", 123456 + i);
    DrawTextFormat(460, 140, MakeColor(0, 0, 255), "スコア %08d %s", i, "ヌベラ ｱｲｳ ＡＢＣ「」。鑑");
    DrawText(20, 300, "Thank you for playing!", MakeColor(255, 255, 255), MakeColor(255, 0, 0));
    DrawCanvasText(10, 10, "保存 開く エラー", 0xFFFFFF);
    (void)CanvasTextWidth("保存しました。");
    // The brightness changes inside the counted part so that scaled drawing is covered too, and
    // the draws around it include clipped positions at the left, bottom and right edges.
    SetDrawBrightness(100, 100, 100);
    DrawImage(3, 4, h, 1);
    DrawImage(-3, 470, h, 0);
    SetDrawBrightness(255, 255, 255);
    DrawImage(630, 4, h, 1);
    ClearScreen();
  }
  // The count stops while the macro evaluates its arguments, before any failure message is built,
  // so the strings of the message are not counted.
  EXPECT_EQ(StopCountingAllocations(), 0) << (CountsMalloc() ? "malloc and new counted" : "new counted");
}

TEST_F(Render, AllocationCounterSeesAllocations) {
  // The control for the test above: the counter does count, and a glyph not yet in the cache allocates.
  StartCountingAllocations();
  // The language allows a compiler to leave out a new and delete pair whose memory is not used.
  // The asm statement takes the pointer as input, so the allocation has to happen.
  int* p = new int(5);
  asm volatile("" : : "g"(p) : "memory");  // keep the allocation
  delete p;
  EXPECT_GT(StopCountingAllocations(), 0);
  // Where only operator new is counted, memory that a C library takes with malloc goes unseen, so
  // this part runs only with malloc counted. The character must not be drawn or prepared earlier
  // in the process, or it would come from the cache and allocate nothing.
  if (CountsMalloc()) {
    StartCountingAllocations();
    DrawText(0, 0, "鬱", MakeColor(255, 255, 255), 0);  // JIS level 2: rasterized now
    EXPECT_GT(StopCountingAllocations(), 0);
  }
}

// ---- Random --------------------------------------------------------------------------------------

TEST(Random, StaysWithinZeroToMaxInclusive) {
  SeedRandom(7);
  // The ends matter most: a max of 0 must give 0 every time, and for INT_MAX the number of
  // possible results no longer fits an int, so max + 1 must not be computed as one.
  for (int max : {0, 1, 2, 5, 99, 1000, 65535, INT_MAX}) {
    for (int i = 0; i < 2000; ++i) {
      const int v = NextRandom(max);
      ASSERT_GE(v, 0);
      ASSERT_LE(v, max);
    }
  }
  for (int max : {-1, -100, INT_MIN}) EXPECT_EQ(NextRandom(max), 0);
}

TEST(Random, ReachesBothEndsAndIsRoughlyUniform) {
  SeedRandom(2024);
  int counts[7] = {};
  const int n = 70000;
  for (int i = 0; i < n; ++i) ++counts[NextRandom(6)];
  for (int c : counts) {
    // Each of the seven values is expected 10000 times with a standard deviation of about 93, so a
    // margin of 600 is more than six deviations. The seed is fixed, so the outcome is the same on
    // every run.
    EXPECT_GT(c, n / 7 - 600);
    EXPECT_LT(c, n / 7 + 600);
  }
}

TEST(Random, SameSeedSameSequence) {
  std::vector<int> a, b, c;
  SeedRandom(12345);
  // The maximum changes with each call, so the sequences must agree across mixed ranges, including
  // the first call, where only 0 is possible.
  for (int i = 0; i < 100; ++i) a.push_back(NextRandom(i));
  SeedRandom(12345);
  for (int i = 0; i < 100; ++i) b.push_back(NextRandom(i));
  SeedRandom(54321);
  for (int i = 0; i < 100; ++i) c.push_back(NextRandom(i));
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST(Random, SequenceIsFixedByTheAlgorithm) {
  // mt19937_64 with rejection sampling is the same on every standard library; these values pin it.
  SeedRandom(1);
  std::vector<int> got;
  // All twelve numbers come from one stream, so the order of the two loops and their maxima is
  // part of the expected list. A change in how many raw values a draw uses would shift every
  // number after it.
  for (int i = 0; i < 8; ++i) got.push_back(NextRandom(99));
  for (int i = 0; i < 4; ++i) got.push_back(NextRandom(INT_MAX));
  EXPECT_EQ(got, (std::vector<int>{28, 62, 30, 46, 84, 9, 28, 65, 1693737216, 239370256, 973008640, 1958097691}));
}

// ---- Start-up failure ----------------------------------------------------------------------------

TEST(RenderInit, MissingFontFailsWithOneLineReason) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: fontconfig not yet started
  // The statement runs in a child process, so the changed environment and the failed start do not
  // reach the other tests. The child exits with 3 only if SharedInit fails with a reason that
  // names the font and has no line break, and with 4 otherwise. This is a plain TEST because the
  // Render fixture would start the shared layer first.
  EXPECT_EXIT(
      {
        const std::string conf = (TempDir() / "empty-fonts.conf").string();
        std::FILE* f = std::fopen(conf.c_str(), "w");
        std::fputs("<?xml version=\"1.0\"?>\n<fontconfig><dir>/nonexistent-nubera</dir>"
                   "<cachedir>/nonexistent-nubera-cache</cachedir></fontconfig>\n",
                   f);
        std::fclose(f);
        setenv("FONTCONFIG_FILE", conf.c_str(), 1);
        char error[256] = "";
        const bool ok = SharedInit(error, sizeof error);
        std::fprintf(stderr, "[%s]\n", error);
        std::exit(!ok && std::strstr(error, "font not found") != nullptr && std::strchr(error, '\n') == nullptr
                      ? 3
                      : 4);
      },
      ::testing::ExitedWithCode(3), "font not found: install fonts-ipafont-gothic");
}

}  // namespace
