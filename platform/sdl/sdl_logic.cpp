// The SDL backend's pure pieces: key numbering, picture placement, frame schedule.
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define NUBERA_WIDE_VECTORS 1
#endif

#include "platform/sdl/sdl_internal.h"

namespace sdl_detail {

namespace {

struct KeyPair {
  SDL_Scancode sdl;
  std::uint8_t key;
};

// PC set-1 scan codes; keys that send an 0xE0 prefix are 0x80 | code. Keys with no set-1 code are left out.
constexpr KeyPair kKeyPairs[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03}, {SDL_SCANCODE_3, 0x04}, {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08}, {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C}, {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12}, {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15}, {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18}, {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28}, {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_BACKSLASH, 0x2B}, {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_X, 0x2D}, {SDL_SCANCODE_C, 0x2E}, {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30}, {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33}, {SDL_SCANCODE_PERIOD, 0x34}, {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36}, {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39}, {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F2, 0x3C}, {SDL_SCANCODE_F3, 0x3D}, {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F}, {SDL_SCANCODE_F6, 0x40}, {SDL_SCANCODE_F7, 0x41}, {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43}, {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_5, 0x4C}, {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F}, {SDL_SCANCODE_KP_2, 0x50}, {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_F11, 0x57}, {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_INTERNATIONAL6, 0x5C},
    {SDL_SCANCODE_F13, 0x64}, {SDL_SCANCODE_F14, 0x65}, {SDL_SCANCODE_F15, 0x66}, {SDL_SCANCODE_F16, 0x67},
    {SDL_SCANCODE_F17, 0x68}, {SDL_SCANCODE_F18, 0x69}, {SDL_SCANCODE_F19, 0x6A}, {SDL_SCANCODE_F20, 0x6B},
    {SDL_SCANCODE_F21, 0x6C}, {SDL_SCANCODE_F22, 0x6D}, {SDL_SCANCODE_F23, 0x6E},
    // Japanese keyboard: kana, ro, henkan, muhenkan, yen; the zenkaku/hankaku key sits where grave is.
    {SDL_SCANCODE_INTERNATIONAL2, 0x70}, {SDL_SCANCODE_INTERNATIONAL1, 0x73}, {SDL_SCANCODE_F24, 0x76},
    {SDL_SCANCODE_LANG4, 0x77}, {SDL_SCANCODE_LANG3, 0x78}, {SDL_SCANCODE_INTERNATIONAL4, 0x79},
    {SDL_SCANCODE_INTERNATIONAL5, 0x7B}, {SDL_SCANCODE_INTERNATIONAL3, 0x7D}, {SDL_SCANCODE_KP_COMMA, 0x7E},
    {SDL_SCANCODE_LANG5, 0x29},
    {SDL_SCANCODE_KP_EQUALS, 0x8D},
    {SDL_SCANCODE_AUDIOPREV, 0x90}, {SDL_SCANCODE_AUDIONEXT, 0x99},
    {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_RCTRL, 0x9D},
    {SDL_SCANCODE_AUDIOMUTE, 0xA0}, {SDL_SCANCODE_CALCULATOR, 0xA1}, {SDL_SCANCODE_AUDIOPLAY, 0xA2},
    {SDL_SCANCODE_AUDIOSTOP, 0xA4}, {SDL_SCANCODE_VOLUMEDOWN, 0xAE}, {SDL_SCANCODE_VOLUMEUP, 0xB0},
    {SDL_SCANCODE_AC_HOME, 0xB2}, {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_PRINTSCREEN, 0xB7},
    {SDL_SCANCODE_SYSREQ, 0xB7}, {SDL_SCANCODE_RALT, 0xB8}, {SDL_SCANCODE_PAUSE, 0xC5},
    {SDL_SCANCODE_HOME, 0xC7}, {SDL_SCANCODE_UP, 0xC8}, {SDL_SCANCODE_PAGEUP, 0xC9},
    {SDL_SCANCODE_LEFT, 0xCB}, {SDL_SCANCODE_RIGHT, 0xCD}, {SDL_SCANCODE_END, 0xCF},
    {SDL_SCANCODE_DOWN, 0xD0}, {SDL_SCANCODE_PAGEDOWN, 0xD1}, {SDL_SCANCODE_INSERT, 0xD2},
    {SDL_SCANCODE_DELETE, 0xD3},
    {SDL_SCANCODE_LGUI, 0xDB}, {SDL_SCANCODE_RGUI, 0xDC}, {SDL_SCANCODE_APPLICATION, 0xDD},
    {SDL_SCANCODE_MENU, 0xDD}, {SDL_SCANCODE_POWER, 0xDE}, {SDL_SCANCODE_SLEEP, 0xDF},
    {SDL_SCANCODE_AC_SEARCH, 0xE5}, {SDL_SCANCODE_AC_BOOKMARKS, 0xE6}, {SDL_SCANCODE_AC_REFRESH, 0xE7},
    {SDL_SCANCODE_AC_STOP, 0xE8}, {SDL_SCANCODE_AC_FORWARD, 0xE9}, {SDL_SCANCODE_AC_BACK, 0xEA},
    {SDL_SCANCODE_COMPUTER, 0xEB}, {SDL_SCANCODE_MAIL, 0xEC}, {SDL_SCANCODE_MEDIASELECT, 0xED},
    {SDL_SCANCODE_LANG2, 0xF1}, {SDL_SCANCODE_LANG1, 0xF2},
};

struct KeyTable {
  std::uint8_t keyOf[SDL_NUM_SCANCODES];
  constexpr KeyTable() : keyOf{} {
    for (const KeyPair& p : kKeyPairs) keyOf[p.sdl] = p.key;
  }
};
constexpr KeyTable kKeyTable;

}  // namespace

int PlatformKeyOf(int sdlScancode) {
  if (sdlScancode < 0 || sdlScancode >= SDL_NUM_SCANCODES) return 0;
  return kKeyTable.keyOf[sdlScancode];
}

int LargestScaleFitting(int w, int h, int maxScale) {
  int scale = 1;
  while (scale < maxScale && kScreenWidth * (scale + 1) <= w && kScreenHeight * (scale + 1) <= h) ++scale;
  return scale;
}

namespace {

// The usable desktop less the window's frame; a frame wider than the desktop counts as none.
void RoomForWindow(int usableW, int usableH, const WindowFrame& frame, int* w, int* h) {
  const int frameW = frame.left + frame.right;
  const int frameH = frame.top + frame.bottom;
  *w = frameW >= 0 && frameW < usableW ? usableW - frameW : usableW;
  *h = frameH >= 0 && frameH < usableH ? usableH - frameH : usableH;
}

// The largest w x h of the picture's 4:3 shape within a window of this size, rounded to whole pixels: one
// side is the window's own, so a maximised or full-screen window is filled edge to edge along it.
void LargestFourByThree(int windowW, int windowH, int* w, int* h) {
  if (static_cast<long long>(windowW) * 3 >= static_cast<long long>(windowH) * 4) {
    *h = windowH;
    *w = static_cast<int>((static_cast<long long>(windowH) * 4 + 1) / 3);
    if (*w > windowW) *w = windowW;
  } else {
    *w = windowW;
    *h = static_cast<int>((static_cast<long long>(windowW) * 3 + 2) / 4);
    if (*h > windowH) *h = windowH;
  }
}

}  // namespace

int ChooseWindowScale(int asked, int remembered, int usableW, int usableH, const WindowFrame& frame) {
  if (asked >= 1 && asked <= kMaxWindowScale) return asked;
  int w = 0;
  int h = 0;
  RoomForWindow(usableW, usableH, frame, &w, &h);
  const int largest = LargestScaleFitting(w, h, kMaxWindowScale);
  if (remembered >= 1 && remembered <= largest) return remembered;
  return largest;
}

WindowSize ChooseWindowSize(int asked, int remembered, int usableW, int usableH, const WindowFrame& frame,
                            int scaling) {
  const int scale = ChooseWindowScale(asked, remembered, usableW, usableH, frame);
  const WindowSize whole{kScreenWidth * scale, kScreenHeight * scale};
  const bool chosen = (asked >= 1 && asked <= kMaxWindowScale) || (remembered >= 1 && remembered == scale);
  if (scaling == kScalingWhole || chosen) return whole;
  int w = 0;
  int h = 0;
  RoomForWindow(usableW, usableH, frame, &w, &h);
  WindowSize size{0, 0};
  LargestFourByThree(w, h, &size.w, &size.h);
  if (size.w < kScreenWidth || size.h < kScreenHeight) return whole;  // never below 1x
  if (size.w > kScreenWidth * kMaxWindowScale || size.h > kScreenHeight * kMaxWindowScale) {
    return WindowSize{kScreenWidth * kMaxWindowScale, kScreenHeight * kMaxWindowScale};
  }
  return size;
}

int ViewWidth(const View& view) { return view.width > 0 ? view.width : kScreenWidth * (view.scale < 1 ? 1 : view.scale); }
int ViewHeight(const View& view) {
  return view.height > 0 ? view.height : kScreenHeight * (view.scale < 1 ? 1 : view.scale);
}

View PlaceView(int windowWidth, int windowHeight, int scaling) {
  if (scaling == kScalingWhole || windowWidth < kScreenWidth || windowHeight < kScreenHeight) {
    return FitView(windowWidth, windowHeight);
  }
  int w = 0;
  int h = 0;
  LargestFourByThree(windowWidth, windowHeight, &w, &h);
  const View whole = FitView(windowWidth, windowHeight);
  if (w > kMaxSmoothWidth || (w == kScreenWidth * whole.scale && h == kScreenHeight * whole.scale)) return whole;
  View v;
  v.scale = whole.scale;
  v.width = w;
  v.height = h;
  v.offsetX = (windowWidth - w) / 2;
  v.offsetY = (windowHeight - h) / 2;
  return v;
}

View FitView(int windowWidth, int windowHeight) {
  View v;
  // No window reaches 640 * 64 pixels; the bound keeps the arithmetic small.
  v.scale = LargestScaleFitting(windowWidth, windowHeight, 64);
  v.offsetX = (windowWidth - kScreenWidth * v.scale) / 2;
  v.offsetY = (windowHeight - kScreenHeight * v.scale) / 2;
  return v;
}

namespace {

long long FloorDiv(long long a, long long b) {
  long long q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// The picture pixel under the centre of window pixel w along one axis (size window pixels show count).
int PictureAt(int w, int offset, int size, int count) {
  return static_cast<int>(FloorDiv((2 * (static_cast<long long>(w) - offset) + 1) * count, 2LL * size));
}

// The first window pixel whose centre lies in picture pixel p.
int WindowAt(int p, int offset, int size, int count) {
  return offset + static_cast<int>(-FloorDiv(-(2LL * p * size - count), 2LL * count));
}

}  // namespace

void WindowToPicture(const View& view, int wx, int wy, int* px, int* py) {
  *px = PictureAt(wx, view.offsetX, ViewWidth(view), kScreenWidth);
  *py = PictureAt(wy, view.offsetY, ViewHeight(view), kScreenHeight);
}

void PictureToWindow(const View& view, int px, int py, int* wx, int* wy) {
  *wx = WindowAt(px, view.offsetX, ViewWidth(view), kScreenWidth);
  *wy = WindowAt(py, view.offsetY, ViewHeight(view), kScreenHeight);
}

void PictureRowsInWindow(const View& view, int firstRow, int endRow, int* windowTop, int* windowBottom) {
  const long long h = ViewHeight(view);
  *windowTop = view.offsetY + static_cast<int>(FloorDiv(firstRow * h, kScreenHeight));
  *windowBottom = view.offsetY + static_cast<int>(FloorDiv(endRow * h + kScreenHeight - 1, kScreenHeight));
}

namespace {

// For each pixel of a line of `size` window pixels showing `count` picture pixels (size >= count): the
// picture pixel it starts in, and how much of it (0..255 of 256) the next picture pixel covers.
void MakeCoverage(int count, int size, std::uint16_t* source, std::uint8_t* next) {
  for (int x = 0; x < size; ++x) {
    const long long first = static_cast<long long>(x) * count / size;
    // The part of window pixel x past the end of picture pixel `first`, in 1/count of a window pixel.
    const long long over = static_cast<long long>(x + 1) * count - (first + 1) * size;
    int weight = over > 0 ? static_cast<int>((over * 256 + count / 2) / count) : 0;
    int at = static_cast<int>(first);
    if (weight >= 256) {
      at += 1;
      weight = 0;
    }
    source[x] = static_cast<std::uint16_t>(at);
    next[x] = static_cast<std::uint8_t>(weight);
  }
}

inline std::uint32_t Mix(std::uint32_t p, std::uint32_t q, std::uint32_t w) {
  const std::uint32_t keep = 256 - w;
  // Red and blue side by side in one word, green in another, each rounded to the nearest.
  const std::uint32_t rb = (((p & 0xFF00FFu) * keep + (q & 0xFF00FFu) * w + 0x800080u) >> 8) & 0xFF00FFu;
  const std::uint32_t g = (((p & 0x00FF00u) * keep + (q & 0x00FF00u) * w + 0x008000u) >> 8) & 0x00FF00u;
  return rb | g;
}

struct SmoothTables {
  std::uint16_t columnSource[kMaxSmoothWidth];
  std::uint8_t columnNext[kMaxSmoothWidth];
  std::uint16_t rowSource[kMaxSmoothWidth];
  std::uint8_t rowNext[kMaxSmoothWidth];
  // By picture column: where its window pixels start in the view's row, how many show it alone, where the
  // pixel after them lies, and the weight of the next column in that pixel (0: none, the next column starts
  // there).
  std::uint16_t start[kScreenWidth + 1];
  std::uint16_t run[kScreenWidth];
  std::uint16_t edgeAt[kScreenWidth];
  std::uint8_t edge[kScreenWidth];
  // The edge weights again and what they leave of the column itself, one per colour byte of each column.
  alignas(16) std::uint16_t edgeWeight[kScreenWidth * 4];
  alignas(16) std::uint16_t edgeKeep[kScreenWidth * 4];
  // By window pixel of the view's row, in blocks of eight from the start: the column it shows less the
  // block's first column, and 0xFF where it is that column's edge pixel (for 32-byte vectors).
  std::uint16_t blockColumn[kMaxSmoothWidth / 8];
  std::uint8_t pixelColumn[kMaxSmoothWidth];
  std::uint8_t pixelEdge[kMaxSmoothWidth];
  std::uint16_t pixelOwner[kMaxSmoothWidth];  // the column itself
  int blockEnd = 0;  // blocks before this one read only inside the picture's row
  // The edge weights laid out for 32-byte vectors: per eight columns, the low and high halves of each lane.
  alignas(32) std::uint16_t wideWeight[kScreenWidth * 4];
  alignas(32) std::uint16_t wideKeep[kScreenWidth * 4];
  bool wide = false;  // the 32-byte way is used for this view
  int fill = 1;     // 4-pixel stores that cover the longest run
  int fastEnd = 0;  // columns before this one may store fill * 4 pixels from their start
  int width = 0;    // the sizes the tables were made for
  int height = 0;
  // Each column mixed with the next by its edge weight, alpha set: one picture row's edge pixels.
  alignas(16) std::uint32_t edgePixels[kScreenWidth];
  // Picture rows enlarged where no window row holds them, and which rows are enlarged where (-1: none).
  std::uint32_t rows[2][kMaxSmoothWidth];
  int rowOf[2] = {-1, -1};
  const std::uint32_t* rowAt[2] = {nullptr, nullptr};
  int older = 0;
};
SmoothTables g_smooth;

bool g_allowWide = true;

// The tables of the 32-byte way, and whether it can draw a view this wide: every block of eight window
// pixels shows at most eight neighbouring columns.
void MakeWideTables(int width) {
  SmoothTables& t = g_smooth;
  t.wide = false;
  t.blockEnd = 0;
#if defined(NUBERA_WIDE_VECTORS)
  if (!g_allowWide || !__builtin_cpu_supports("avx2")) return;
  for (int x = 0; x < kScreenWidth; x += 8) {
    // 32-byte unpacking works on each 16-byte half: the low vector holds columns x, x + 1 and x + 4, x + 5,
    // the high one x + 2, x + 3 and x + 6, x + 7, four bytes each.
    for (int lane = 0; lane < 16; ++lane) {
      const int column = x + (lane / 8) * 4 + (lane % 8) / 4;
      t.wideWeight[x * 4 + lane] = t.edge[column];
      t.wideWeight[x * 4 + 16 + lane] = t.edge[column + 2];
    }
  }
  for (int i = 0; i < kScreenWidth * 4; ++i) t.wideKeep[i] = static_cast<std::uint16_t>(256 - t.wideWeight[i]);
  int column = 0;
  for (int x = 0; x < width; ++x) {
    while (column + 1 < kScreenWidth && t.start[column + 1] <= x) ++column;
    t.pixelOwner[x] = static_cast<std::uint16_t>(column);
    t.pixelEdge[x] = t.edge[column] != 0 && x == t.edgeAt[column] ? 0xFF : 0;
  }
  int blocks = 0;
  for (int b = 0; (b + 1) * 8 <= width; ++b) {
    const int base = t.pixelOwner[b * 8];
    // The block's eight columns are read at once: they must lie in the row.
    if (base + 8 > kScreenWidth) break;
    for (int lane = 0; lane < 8; ++lane) {
      const int offset = t.pixelOwner[b * 8 + lane] - base;
      if (offset > 7) return;
      t.pixelColumn[b * 8 + lane] = static_cast<std::uint8_t>(offset);
    }
    t.blockColumn[b] = static_cast<std::uint16_t>(base);
    blocks = b + 1;
  }
  t.blockEnd = blocks;
  t.wide = true;
#else
  (void)width;
#endif
}

void MakeSmoothTables(int width, int height) {
  SmoothTables& t = g_smooth;
  MakeCoverage(kScreenWidth, width, t.columnSource, t.columnNext);
  MakeCoverage(kScreenHeight, height, t.rowSource, t.rowNext);
  for (int x = 0; x < kScreenWidth; ++x) {
    t.run[x] = 0;
    t.edge[x] = 0;
  }
  for (int x = 0; x < width; ++x) {
    if (t.columnNext[x] == 0) {
      ++t.run[t.columnSource[x]];
    } else {
      t.edge[t.columnSource[x]] = t.columnNext[x];
    }
  }
  int longest = 1;
  t.start[0] = 0;
  for (int x = 0; x < kScreenWidth; ++x) {
    t.edgeAt[x] = static_cast<std::uint16_t>(t.start[x] + t.run[x]);
    t.start[x + 1] = static_cast<std::uint16_t>(t.edgeAt[x] + (t.edge[x] != 0 ? 1 : 0));
    if (t.run[x] > longest) longest = t.run[x];
    for (int byte = 0; byte < 4; ++byte) {
      t.edgeWeight[x * 4 + byte] = t.edge[x];
      t.edgeKeep[x * 4 + byte] = static_cast<std::uint16_t>(256 - t.edge[x]);
    }
  }
  t.fill = (longest + 3) / 4;
  // The last column is drawn pixel by pixel: its edge slot lies past the row.
  t.fastEnd = kScreenWidth - 1;
  while (t.fastEnd > 0 && t.start[t.fastEnd - 1] + t.fill * 4 > width) --t.fastEnd;
  MakeWideTables(width);
  t.width = width;
  t.height = height;
}

#if defined(__SSE2__)

// Sixteen bytes of a and b mixed, each (a * keep + b * weight + 128) / 256 (keep + weight = 256), the first
// eight with the low weights and the rest with the high: the same rounding as Mix, byte for byte.
inline __m128i MixBytes(__m128i a, __m128i b, __m128i weightLow, __m128i keepLow, __m128i weightHigh,
                        __m128i keepHigh) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi16(128);
  const __m128i low = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), keepLow),
                                                                 _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), weightLow)),
                                                   half),
                                     8);
  const __m128i high = _mm_srli_epi16(
      _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), keepHigh),
                                  _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), weightHigh)),
                    half),
      8);
  return _mm_packus_epi16(low, high);
}

// Two whole rows mixed with one weight, byte by byte (alpha too, which both rows share).
void MixRows(std::uint32_t* out, const std::uint32_t* upper, const std::uint32_t* lower, int count,
             std::uint32_t weight) {
  const __m128i w = _mm_set1_epi16(static_cast<short>(weight));
  const __m128i keep = _mm_set1_epi16(static_cast<short>(256 - weight));
  int x = 0;
  for (; x + 4 <= count; x += 4) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + x));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), MixBytes(a, b, w, keep, w, keep));
  }
  for (; x < count; ++x) {
    const std::uint32_t a = upper[x] >> 24;
    const std::uint32_t b = lower[x] >> 24;
    out[x] = Mix(upper[x], lower[x], weight) | (((a * (256 - weight) + b * weight + 128) >> 8) << 24);
  }
}

// Every column's edge pixel of picture row src: Mix(src[x], src[x + 1], edge[x]) | alpha, four at a time.
void MixEdges(const std::uint32_t* src, std::uint32_t alpha) {
  SmoothTables& t = g_smooth;
  const __m128i colour = _mm_set1_epi32(0xFFFFFF);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(alpha));
  const auto* weight = reinterpret_cast<const __m128i*>(t.edgeWeight);
  const auto* keep = reinterpret_cast<const __m128i*>(t.edgeKeep);
  int x = 0;
  // The next column of the last four must lie inside the row.
  for (; x + 5 <= kScreenWidth; x += 4) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x + 1));
    const int k = x / 2;
    const __m128i mixed = MixBytes(a, b, weight[k], keep[k], weight[k + 1], keep[k + 1]);
    _mm_store_si128(reinterpret_cast<__m128i*>(t.edgePixels + x), _mm_or_si128(_mm_and_si128(mixed, colour), opaque));
  }
  for (; x + 1 < kScreenWidth; ++x) t.edgePixels[x] = Mix(src[x], src[x + 1], t.edge[x]) | alpha;
}

// One picture row enlarged to the view's width. Each column stores its colour over `fill` * 4 pixels from
// its start and then its edge pixel after its run; the next column overwrites what lies past them, so no
// column needs a loop of its own length.
template <int kFill>
void PlaceColumns(const std::uint32_t* src, std::uint32_t* out, std::uint32_t alpha) {
  const SmoothTables& t = g_smooth;
  const int fill = kFill > 0 ? kFill : t.fill;
  const int end = t.fastEnd;
  const std::uint16_t* start = t.start;
  const std::uint16_t* edgeAt = t.edgeAt;
  const std::uint32_t* edgePixels = t.edgePixels;
  for (int x = 0; x < end; ++x) {
    const __m128i p = _mm_set1_epi32(static_cast<int>(src[x] | alpha));
    std::uint32_t* at = out + start[x];
    for (int k = 0; k < fill; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(at + k * 4), p);
    out[edgeAt[x]] = edgePixels[x];
  }
}

#else

void MixRows(std::uint32_t* out, const std::uint32_t* upper, const std::uint32_t* lower, int count,
             std::uint32_t weight) {
  auto* o = reinterpret_cast<std::uint8_t*>(out);
  const auto* a = reinterpret_cast<const std::uint8_t*>(upper);
  const auto* b = reinterpret_cast<const std::uint8_t*>(lower);
  for (int i = 0; i < count * 4; ++i) o[i] = static_cast<std::uint8_t>((a[i] * (256 - weight) + b[i] * weight + 128) >> 8);
}

void MixEdges(const std::uint32_t* src, std::uint32_t alpha) {
  SmoothTables& t = g_smooth;
  for (int x = 0; x + 1 < kScreenWidth; ++x) t.edgePixels[x] = Mix(src[x], src[x + 1], t.edge[x]) | alpha;
}

template <int kFill>
void PlaceColumns(const std::uint32_t* src, std::uint32_t* out, std::uint32_t alpha) {
  const SmoothTables& t = g_smooth;
  const int fill = kFill > 0 ? kFill : t.fill;
  for (int x = 0; x < t.fastEnd; ++x) {
    const std::uint32_t p = src[x] | alpha;
    std::uint32_t* at = out + t.start[x];
    for (int k = 0; k < fill * 4; ++k) at[k] = p;
    out[t.edgeAt[x]] = t.edgePixels[x];
  }
}

#endif

#if defined(NUBERA_WIDE_VECTORS)

#define NUBERA_WIDE __attribute__((target("avx2")))

// MixBytes for 32 bytes; the weights follow the unpacking, which works on each 16-byte half.
NUBERA_WIDE inline __m256i MixBytesWide(__m256i a, __m256i b, __m256i weightLow, __m256i keepLow, __m256i weightHigh,
                                        __m256i keepHigh) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i half = _mm256_set1_epi16(128);
  const __m256i low = _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), keepLow),
                                        _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), weightLow)),
                       half),
      8);
  const __m256i high = _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), keepHigh),
                                        _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), weightHigh)),
                       half),
      8);
  return _mm256_packus_epi16(low, high);
}

NUBERA_WIDE void MixRowsWide(std::uint32_t* out, const std::uint32_t* upper, const std::uint32_t* lower, int count,
                             std::uint32_t weight) {
  const __m256i w = _mm256_set1_epi16(static_cast<short>(weight));
  const __m256i keep = _mm256_set1_epi16(static_cast<short>(256 - weight));
  int x = 0;
  for (; x + 8 <= count; x += 8) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper + x));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower + x));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), MixBytesWide(a, b, w, keep, w, keep));
  }
  auto* o = reinterpret_cast<std::uint8_t*>(out);
  const auto* a = reinterpret_cast<const std::uint8_t*>(upper);
  const auto* b = reinterpret_cast<const std::uint8_t*>(lower);
  for (int i = x * 4; i < count * 4; ++i) {
    o[i] = static_cast<std::uint8_t>((a[i] * (256 - weight) + b[i] * weight + 128) >> 8);
  }
}

NUBERA_WIDE void MixEdgesWide(const std::uint32_t* src, std::uint32_t alpha) {
  SmoothTables& t = g_smooth;
  const __m256i colour = _mm256_set1_epi32(0xFFFFFF);
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(alpha));
  const auto* weight = reinterpret_cast<const __m256i*>(t.wideWeight);
  const auto* keep = reinterpret_cast<const __m256i*>(t.wideKeep);
  int x = 0;
  for (; x + 9 <= kScreenWidth; x += 8) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x + 1));
    const int k = x / 4;
    const __m256i mixed = MixBytesWide(a, b, weight[k], keep[k], weight[k + 1], keep[k + 1]);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(t.edgePixels + x),
                        _mm256_or_si256(_mm256_and_si256(mixed, colour), opaque));
  }
  for (; x + 1 < kScreenWidth; ++x) t.edgePixels[x] = Mix(src[x], src[x + 1], t.edge[x]) | alpha;
}

// One picture row enlarged, eight window pixels at a time: each block picks its pixels from the eight
// columns and the eight edge pixels after its first column.
NUBERA_WIDE void PlaceBlocksWide(const std::uint32_t* src, std::uint32_t* out, std::uint32_t alpha) {
  const SmoothTables& t = g_smooth;
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(alpha));
  const int end = t.blockEnd;
  const std::uint16_t* blockColumn = t.blockColumn;
  const std::uint8_t* pixelColumn = t.pixelColumn;
  const std::uint8_t* pixelEdge = t.pixelEdge;
  const std::uint32_t* edgePixels = t.edgePixels;
  for (int b = 0; b < end; ++b) {
    const int base = blockColumn[b];
    const __m256i which =
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixelColumn + b * 8)));
    const __m256i edge = _mm256_cvtepi8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixelEdge + b * 8)));
    const __m256i plain =
        _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + base)), which);
    const __m256i mixed =
        _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(edgePixels + base)), which);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + b * 8),
                        _mm256_or_si256(_mm256_blendv_epi8(plain, mixed, edge), opaque));
  }
  for (int x = end * 8; x < t.width; ++x) {
    const int column = t.pixelOwner[x];
    out[x] = t.pixelEdge[x] != 0 ? edgePixels[column] : src[column] | alpha;
  }
}

#endif

// One picture row enlarged to the view's width.
void EnlargeRow(const std::uint32_t* src, std::uint32_t* out, std::uint32_t alpha) {
  const SmoothTables& t = g_smooth;
#if defined(NUBERA_WIDE_VECTORS)
  if (t.wide) {
    MixEdgesWide(src, alpha);
    PlaceBlocksWide(src, out, alpha);
    return;
  }
#endif
  MixEdges(src, alpha);
  switch (t.fill) {
    case 1: PlaceColumns<1>(src, out, alpha); break;
    case 2: PlaceColumns<2>(src, out, alpha); break;
    default: PlaceColumns<0>(src, out, alpha); break;
  }
  // The last columns, whose stores of whole fours would pass the row's end.
  for (int x = t.fastEnd; x < kScreenWidth; ++x) {
    const std::uint32_t p = src[x] | alpha;
    std::uint32_t* at = out + t.start[x];
    for (int n = 0; n < t.run[x]; ++n) at[n] = p;
    if (t.edge[x] != 0) out[t.edgeAt[x]] = Mix(src[x], src[x + 1], t.edge[x]) | alpha;
  }
}

// Picture row `row` enlarged, made once however many window rows show it: into `into` (a window row that
// shows it alone) when given, else into a spare row.
const std::uint32_t* EnlargedRow(const std::uint32_t* pixels, int row, std::uint32_t alpha, std::uint32_t* into) {
  SmoothTables& t = g_smooth;
  for (int k = 0; k < 2; ++k) {
    if (t.rowOf[k] == row) return t.rowAt[k];
  }
  const int k = t.older;
  t.older = 1 - k;
  // The spare row the other entry does not hold.
  if (into == nullptr) into = t.rowAt[1 - k] == t.rows[0] ? t.rows[1] : t.rows[0];
  t.rowOf[k] = row;
  t.rowAt[k] = into;
  EnlargeRow(pixels + static_cast<std::ptrdiff_t>(row) * kScreenWidth, into, alpha);
  return into;
}

// ScalePicture for a view between whole scales; the view lies inside the buffer. A window row that shows
// one picture row alone is enlarged in place or copied from the row above; a row on an edge between two
// picture rows mixes them, the lower one enlarged first into the window row below when that shows it alone.
void SmoothPicture(std::uint32_t* dst, int w, int pitch, std::uint32_t alpha, const std::uint32_t* pixels,
                   const View& v, int windowTop, int windowBottom, bool barsDrawn) {
  SmoothTables& t = g_smooth;
  if (t.width != v.width || t.height != v.height) MakeSmoothTables(v.width, v.height);
  // The picture may have changed since the last call.
  t.rowOf[0] = t.rowOf[1] = -1;
  t.rowAt[0] = t.rowAt[1] = nullptr;
  const int right = v.offsetX + v.width;
  // The window row lies in the band and shows picture row `at` alone.
  const auto showsAlone = [&](int y, int at) {
    const int oy = y - v.offsetY;
    return y >= windowTop && y < windowBottom && oy >= 0 && oy < v.height && t.rowNext[oy] == 0 &&
           t.rowSource[oy] == at;
  };
  for (int y = windowTop; y < windowBottom; ++y) {
    std::uint32_t* row = dst + static_cast<std::ptrdiff_t>(y) * pitch;
    const int oy = y - v.offsetY;
    if (oy < 0 || oy >= v.height) {
      if (!barsDrawn) std::memset(row, 0, static_cast<std::size_t>(w) * 4);
      continue;
    }
    std::uint32_t* out = row + v.offsetX;
    const int at = t.rowSource[oy];
    const std::uint32_t next = t.rowNext[oy];
    if (next == 0 && showsAlone(y - 1, at)) {
      // The row above is this one, bars and all.
      if (barsDrawn) {
        std::memcpy(out, out - pitch, static_cast<std::size_t>(v.width) * 4);
      } else {
        std::memcpy(row, row - pitch, static_cast<std::size_t>(w) * 4);
      }
      continue;
    }
    if (!barsDrawn && v.offsetX > 0) std::memset(row, 0, static_cast<std::size_t>(v.offsetX) * 4);
    if (!barsDrawn && right < w) std::memset(row + right, 0, static_cast<std::size_t>(w - right) * 4);
    if (next == 0) {
      const std::uint32_t* made = EnlargedRow(pixels, at, alpha, out);
      if (made != out) std::memcpy(out, made, static_cast<std::size_t>(v.width) * 4);
      continue;
    }
    const std::uint32_t* upper = EnlargedRow(pixels, at, alpha, nullptr);
    std::uint32_t* below = showsAlone(y + 1, at + 1) ? row + pitch + v.offsetX : nullptr;
    const std::uint32_t* lower = EnlargedRow(pixels, at + 1, alpha, below);
#if defined(NUBERA_WIDE_VECTORS)
    if (t.wide) {
      MixRowsWide(out, upper, lower, v.width, next);
      continue;
    }
#endif
    MixRows(out, upper, lower, v.width, next);
  }
}

}  // namespace

void AllowWideVectors(bool allowed) {
  g_allowWide = allowed;
  // The tables are made again for the next picture.
  g_smooth.width = 0;
}

void ScalePicture(std::uint32_t* dst, int w, int h, int pitch, std::uint32_t alpha, const std::uint32_t* pixels,
                  const View& v, int windowTop, int windowBottom, bool barsDrawn) {
  const int s = v.scale < 1 ? 1 : v.scale;
  if (windowTop < 0) windowTop = 0;
  if (windowBottom > h) windowBottom = h;
  const int vw = ViewWidth(v);
  const int vh = ViewHeight(v);
  if (vw != kScreenWidth * s || vh != kScreenHeight * s) {
    if (vw >= kScreenWidth && vh >= kScreenHeight && vw <= kMaxSmoothWidth && vh <= kMaxSmoothWidth &&
        v.offsetX >= 0 && v.offsetY >= 0 && v.offsetX + vw <= w && v.offsetY + vh <= h) {
      SmoothPicture(dst, w, pitch, alpha, pixels, v, windowTop, windowBottom, barsDrawn);
      return;
    }
    // A view that does not fit the buffer: the whole scale that does.
    ScalePicture(dst, w, h, pitch, alpha, pixels, FitView(w, h), windowTop, windowBottom);
    return;
  }
  // Visible part of the picture, in picture pixels, so a window smaller than the picture clips cleanly.
  const int x0 = v.offsetX < 0 ? (-v.offsetX + s - 1) / s : 0;
  const int y0 = v.offsetY < 0 ? (-v.offsetY + s - 1) / s : 0;
  int x1 = kScreenWidth;
  int y1 = kScreenHeight;
  while (x1 > x0 && v.offsetX + x1 * s > w) --x1;
  while (y1 > y0 && v.offsetY + y1 * s > h) --y1;
  const int left = v.offsetX + x0 * s;
  const int right = v.offsetX + x1 * s;
  const int top = v.offsetY + y0 * s;
  const int bottom = v.offsetY + y1 * s;
  const std::uint32_t* previousSource = nullptr;
  for (int y = windowTop; y < windowBottom; ++y) {
    std::uint32_t* row = dst + static_cast<std::ptrdiff_t>(y) * pitch;
    if (y < top || y >= bottom || right <= left) {
      std::memset(row, 0, static_cast<std::size_t>(w) * 4);
      previousSource = nullptr;
      continue;
    }
    const std::uint32_t* src = pixels + static_cast<std::ptrdiff_t>((y - v.offsetY) / s) * kScreenWidth;
    if (src == previousSource) {
      // The same picture row again: copy the window row just made.
      std::memcpy(row, row - pitch, static_cast<std::size_t>(w) * 4);
      continue;
    }
    previousSource = src;
    if (left > 0) std::memset(row, 0, static_cast<std::size_t>(left) * 4);
    std::uint32_t* out = row + (left > 0 ? left : 0);
    if (s == 1) {
      for (int x = x0; x < x1; ++x) *out++ = src[x] | alpha;
    } else {
      for (int x = x0; x < x1; ++x) {
        const std::uint32_t p = src[x] | alpha;
        for (int k = 0; k < s; ++k) *out++ = p;
      }
    }
    if (right < w) std::memset(row + right, 0, static_cast<std::size_t>(w - right) * 4);
  }
}

std::int64_t FrameDeadlineNs(std::int64_t anchorNs, std::int64_t frame) {
  // Whole seconds and the remainder apart, so a long run never overflows and never drifts.
  const std::int64_t seconds = frame / kFramesPerSecond;
  const std::int64_t rest = frame % kFramesPerSecond;
  return anchorNs + seconds * 1000000000LL + rest * 1000000000LL / kFramesPerSecond;
}

}  // namespace sdl_detail
