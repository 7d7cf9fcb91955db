// The SDL backend's pure pieces: key numbering, picture placement, frame schedule.
#include <cstring>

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

// Two whole rows mixed with one weight, byte by byte (alpha too, which both rows share): plain 16-bit
// arithmetic that the compiler turns into vector instructions.
void MixRows(std::uint32_t* out, const std::uint32_t* upper, const std::uint32_t* lower, int count,
             std::uint32_t weight) {
  auto* o = reinterpret_cast<std::uint8_t*>(out);
  const auto* a = reinterpret_cast<const std::uint8_t*>(upper);
  const auto* b = reinterpret_cast<const std::uint8_t*>(lower);
  const std::uint16_t w = static_cast<std::uint16_t>(weight);
  const std::uint16_t keep = static_cast<std::uint16_t>(256 - weight);
  const int bytes = count * 4;
  for (int i = 0; i < bytes; ++i) {
    o[i] = static_cast<std::uint8_t>((a[i] * keep + b[i] * w + 128) >> 8);
  }
}

struct SmoothTables {
  std::uint16_t columnSource[kMaxSmoothWidth];
  std::uint8_t columnNext[kMaxSmoothWidth];
  // The same by picture column: how many window pixels show it alone, then the weight of the next one in the
  // window pixel after them (0: none, the next column starts on a pixel of its own).
  std::uint16_t run[kScreenWidth];
  std::uint8_t edge[kScreenWidth];
  std::uint16_t rowSource[kMaxSmoothWidth];
  std::uint8_t rowNext[kMaxSmoothWidth];
  int width = 0;   // the sizes the tables were made for
  int height = 0;
  // Two picture rows enlarged to the view's width, and which rows they are (-1: none yet).
  std::uint32_t rows[2][kMaxSmoothWidth];
  int rowOf[2] = {-1, -1};
  int older = 0;
};
SmoothTables g_smooth;

// One picture row enlarged to the view's width.
void EnlargeRow(const std::uint32_t* src, std::uint32_t* out, std::uint32_t alpha) {
  const SmoothTables& t = g_smooth;
  for (int x = 0; x < kScreenWidth; ++x) {
    const std::uint32_t p = src[x] | alpha;
    for (int n = t.run[x]; n > 0; --n) *out++ = p;
    if (t.edge[x] != 0) *out++ = Mix(src[x], src[x + 1], t.edge[x]) | alpha;
  }
}

// Picture row `row` enlarged, made once however many window rows show it.
const std::uint32_t* EnlargedRow(const std::uint32_t* pixels, int row, std::uint32_t alpha) {
  SmoothTables& t = g_smooth;
  for (int k = 0; k < 2; ++k) {
    if (t.rowOf[k] == row) return t.rows[k];
  }
  const int k = t.older;
  t.older = 1 - k;
  t.rowOf[k] = row;
  EnlargeRow(pixels + static_cast<std::ptrdiff_t>(row) * kScreenWidth, t.rows[k], alpha);
  return t.rows[k];
}

// ScalePicture for a view between whole scales; the view lies inside the buffer.
void SmoothPicture(std::uint32_t* dst, int w, int pitch, std::uint32_t alpha, const std::uint32_t* pixels,
                   const View& v, int windowTop, int windowBottom) {
  SmoothTables& t = g_smooth;
  if (t.width != v.width || t.height != v.height) {
    MakeCoverage(kScreenWidth, v.width, t.columnSource, t.columnNext);
    MakeCoverage(kScreenHeight, v.height, t.rowSource, t.rowNext);
    for (int x = 0; x < kScreenWidth; ++x) {
      t.run[x] = 0;
      t.edge[x] = 0;
    }
    for (int x = 0; x < v.width; ++x) {
      if (t.columnNext[x] == 0) {
        ++t.run[t.columnSource[x]];
      } else {
        t.edge[t.columnSource[x]] = t.columnNext[x];
      }
    }
    t.width = v.width;
    t.height = v.height;
  }
  // The picture may have changed since the last call.
  t.rowOf[0] = t.rowOf[1] = -1;
  const int right = v.offsetX + v.width;
  for (int y = windowTop; y < windowBottom; ++y) {
    std::uint32_t* row = dst + static_cast<std::ptrdiff_t>(y) * pitch;
    const int oy = y - v.offsetY;
    if (oy < 0 || oy >= v.height) {
      std::memset(row, 0, static_cast<std::size_t>(w) * 4);
      continue;
    }
    if (v.offsetX > 0) std::memset(row, 0, static_cast<std::size_t>(v.offsetX) * 4);
    if (right < w) std::memset(row + right, 0, static_cast<std::size_t>(w - right) * 4);
    std::uint32_t* out = row + v.offsetX;
    const int at = t.rowSource[oy];
    const std::uint32_t next = t.rowNext[oy];
    if (next == 0) {
      std::memcpy(out, EnlargedRow(pixels, at, alpha), static_cast<std::size_t>(v.width) * 4);
      continue;
    }
    const std::uint32_t* upper = EnlargedRow(pixels, at, alpha);
    const std::uint32_t* lower = EnlargedRow(pixels, at + 1, alpha);
    MixRows(out, upper, lower, v.width, next);
  }
}

}  // namespace

void ScalePicture(std::uint32_t* dst, int w, int h, int pitch, std::uint32_t alpha, const std::uint32_t* pixels,
                  const View& v, int windowTop, int windowBottom) {
  const int s = v.scale < 1 ? 1 : v.scale;
  if (windowTop < 0) windowTop = 0;
  if (windowBottom > h) windowBottom = h;
  const int vw = ViewWidth(v);
  const int vh = ViewHeight(v);
  if (vw != kScreenWidth * s || vh != kScreenHeight * s) {
    if (vw >= kScreenWidth && vh >= kScreenHeight && vw <= kMaxSmoothWidth && vh <= kMaxSmoothWidth &&
        v.offsetX >= 0 && v.offsetY >= 0 && v.offsetX + vw <= w && v.offsetY + vh <= h) {
      SmoothPicture(dst, w, pitch, alpha, pixels, v, windowTop, windowBottom);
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
