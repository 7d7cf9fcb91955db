// The canvas, the pictures and the draw brightness: ClearScreen, MakeColor, LoadImage, LoadImageSheet,
// DrawImage, SetDrawBrightness, FillCanvasRect.
//
// Pictures are decoded once, at load time, into 0x00RRGGBB pixels plus an alpha plane. Every handle (a whole
// picture or one cell of a sheet) keeps, per row, the spans of pixels a transparent draw touches: fully
// opaque spans (copied with memcpy at full brightness) and partially transparent spans (blended). Nothing is
// allocated while drawing.
#include <SDL.h>
#include <SDL_image.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define NUBERA_HAVE_AVX2_PATH 1
#endif

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "common/asset_file.h"
#include "platform/platform.h"
#include "platform/shared/shared.h"
#include "platform/shared/shared_internal.h"

namespace {

constexpr int kMaxPictures = 1024;
constexpr int kMaxHandles = 8192;

// Pixel memory is allocated without throwing: a picture that cannot have it is a picture that did not load.
struct Picture {
  int width = 0;
  int height = 0;
  std::unique_ptr<std::uint32_t[]> rgb;   // 0x00RRGGBB, row by row
  std::unique_ptr<std::uint8_t[]> alpha;  // row by row; none when every pixel is opaque
};

struct Span {
  std::uint16_t x;    // from the cell's left edge
  std::uint16_t len;  // pixels
  std::uint16_t blend;  // 0: every pixel fully opaque; 1: every pixel partially transparent
};

struct Handle {
  int picture = -1;
  int left = 0;  // the cell within the picture
  int top = 0;
  int width = 0;
  int height = 0;
  std::unique_ptr<std::uint32_t[]> rowStart;  // height + 1 indexes into spans
  std::unique_ptr<Span[]> spans;
};

alignas(64) std::uint32_t g_canvas[kScreenWidth * kScreenHeight];

Picture g_pictures[kMaxPictures];
int g_pictureCount = 0;
Handle g_handles[kMaxHandles];
int g_handleCount = 0;

// Mean colour and coverage (0..255) of each handle, worked out on first use (the line input's thumbnails).
std::uint32_t g_meanRgb[kMaxHandles];
std::uint8_t g_meanCoverage[kMaxHandles];
bool g_meanKnown[kMaxHandles];

bool g_brightnessFull = true;
std::uint8_t g_mulR[256];
std::uint8_t g_mulG[256];
std::uint8_t g_mulB[256];

struct BrightnessTablesInit {
  BrightnessTablesInit() { SetDrawBrightness(255, 255, 255); }
};
BrightnessTablesInit g_brightnessTablesInit;

inline std::uint32_t Scale(std::uint32_t p) {
  return (static_cast<std::uint32_t>(g_mulR[(p >> 16) & 0xFF]) << 16) |
         (static_cast<std::uint32_t>(g_mulG[(p >> 8) & 0xFF]) << 8) | g_mulB[p & 0xFF];
}

// dst[0..n) = src[0..n) under the draw brightness. SSE2 does four pixels at a time with the same rounding
// as the tables: round(v * b / 255) per channel (t = v * b; (t + 128 + ((t + 128) >> 8)) >> 8).
void ScaleRowSse2(std::uint32_t* dst, const std::uint32_t* src, int n) {
  int i = 0;
#if defined(__SSE2__)
  // g_mul?[255] is the channel's brightness itself; lanes in memory order B, G, R, X.
  const __m128i mul = _mm_set_epi16(0, g_mulR[255], g_mulG[255], g_mulB[255], 0, g_mulR[255], g_mulG[255],
                                    g_mulB[255]);
  const __m128i zero = _mm_setzero_si128();
  const __m128i bias = _mm_set1_epi16(128);
  for (; i + 4 <= n; i += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), mul), bias);
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), mul), bias);
    lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
    hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) dst[i] = Scale(src[i]);
}

#if defined(NUBERA_HAVE_AVX2_PATH)
// The same, eight pixels at a time, on processors with AVX2 (chosen at run time).
__attribute__((target("avx2"))) void ScaleRowAvx2(std::uint32_t* dst, const std::uint32_t* src, int n) {
  const short r = g_mulR[255], g = g_mulG[255], b = g_mulB[255];
  const __m256i mul = _mm256_set_epi16(0, r, g, b, 0, r, g, b, 0, r, g, b, 0, r, g, b);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i bias = _mm256_set1_epi16(128);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(p, zero), mul), bias);
    __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(p, zero), mul), bias);
    lo = _mm256_srli_epi16(_mm256_add_epi16(lo, _mm256_srli_epi16(lo, 8)), 8);
    hi = _mm256_srli_epi16(_mm256_add_epi16(hi, _mm256_srli_epi16(hi, 8)), 8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_packus_epi16(lo, hi));
  }
  ScaleRowSse2(dst + i, src + i, n - i);
}

const bool g_useAvx2 = [] {
  __builtin_cpu_init();  // needed before main
  return __builtin_cpu_supports("avx2") != 0;
}();
#endif

inline void ScaleRow(std::uint32_t* dst, const std::uint32_t* src, int n) {
#if defined(NUBERA_HAVE_AVX2_PATH)
  if (g_useAvx2) {
    ScaleRowAvx2(dst, src, n);
    return;
  }
#endif
  ScaleRowSse2(dst, src, n);
}

int ClampByte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

SDL_Surface* DecodeSurface(const AssetBytes& bytes, PictureFormat format) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data.get(), static_cast<int>(bytes.size));
  if (rw == nullptr) return nullptr;
  // The decoder of the format the header named, never a guess at another one.
  SDL_Surface* decoded = nullptr;
  switch (format) {
    case PictureFormat::kPng:
      decoded = IMG_LoadPNG_RW(rw);
      break;
    case PictureFormat::kBmp:
      decoded = IMG_LoadBMP_RW(rw);
      break;
    case PictureFormat::kJpeg:
      decoded = IMG_LoadJPG_RW(rw);
      break;
  }
  SDL_RWclose(rw);
  return decoded;
}

// Decodes an asset into a new picture; its index, or -1 (and one reported line saying why).
int DecodePicture(const char* path) {
  if (path == nullptr || g_pictureCount >= kMaxPictures) return -1;
  AssetBytes bytes;
  AssetError error = AssetError::kNone;
  if (!ReadAssetBytes(path, bytes, &error)) {
    ReportAssetFailure(path, AssetErrorText(error));
    return -1;
  }
  PictureFormat format = PictureFormat::kPng;
  int width = 0;
  int height = 0;
  if (!ReadPictureHeader(bytes.data.get(), bytes.size, &format, &width, &height)) {
    ReportAssetFailure(path, "not a PNG, BMP or JPEG picture");
    return -1;
  }
  if (width > kMaxPictureSide || height > kMaxPictureSide) {
    ReportAssetFailure(path, "picture larger than 2048 x 2048");
    return -1;
  }
  SDL_Surface* decoded = DecodeSurface(bytes, format);
  bytes.data.reset();
  SDL_Surface* argb = decoded != nullptr ? SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
  if (decoded != nullptr) SDL_FreeSurface(decoded);
  if (argb == nullptr || argb->w != width || argb->h != height) {
    if (argb != nullptr) SDL_FreeSurface(argb);
    ReportAssetFailure(path, "damaged picture");
    return -1;
  }
  Picture& pic = g_pictures[g_pictureCount];
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  pic.rgb.reset(new (std::nothrow) std::uint32_t[n]);
  pic.alpha.reset(new (std::nothrow) std::uint8_t[n]);
  if (pic.rgb == nullptr || pic.alpha == nullptr) {
    pic = Picture{};
    SDL_FreeSurface(argb);
    ReportAssetFailure(path, AssetErrorText(AssetError::kOutOfMemory));
    return -1;
  }
  pic.width = width;
  pic.height = height;
  SDL_LockSurface(argb);
  for (int y = 0; y < pic.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                             static_cast<std::size_t>(y) * argb->pitch);
    for (int x = 0; x < pic.width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * pic.width + x;
      pic.rgb[i] = row[x] & 0x00FFFFFFu;
      pic.alpha[i] = static_cast<std::uint8_t>(row[x] >> 24);
    }
  }
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  // Backgrounds are wholly opaque: their alpha plane would be 300 KB of 255s each, so none is kept.
  bool opaque = true;
  for (std::size_t i = 0; i < n && opaque; ++i) opaque = pic.alpha[i] == 255;
  if (opaque) pic.alpha.reset();
  return g_pictureCount++;
}

// What a transparent draw does with one pixel of a picture: 0 skips it, 1 copies it, 2 blends it.
int PixelKind(const Picture& pic, std::size_t i) {
  const std::uint8_t a = pic.alpha == nullptr ? 255 : pic.alpha[i];
  if (a == 0 || pic.rgb[i] == 0) return 0;
  return a == 255 ? 1 : 2;
}

// Walks the spans of a cell row by row: calls emit(row, span) for each, in order. Returns the span count.
template <class Emit>
std::size_t WalkSpans(const Picture& pic, int left, int top, int width, int height, Emit emit) {
  std::size_t count = 0;
  for (int y = 0; y < height; ++y) {
    const std::size_t base = static_cast<std::size_t>(top + y) * pic.width + left;
    int x = 0;
    while (x < width) {
      const int k = PixelKind(pic, base + x);
      int end = x + 1;
      while (end < width && PixelKind(pic, base + end) == k) ++end;
      if (k != 0) {
        emit(y, Span{static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(end - x),
                     static_cast<std::uint16_t>(k == 2 ? 1 : 0)});
        ++count;
      }
      x = end;
    }
  }
  return count;
}

// Makes handle `h` the cell (left, top, width, height) of picture `p` and precomputes its spans. False when
// their memory cannot be had.
bool MakeHandle(int h, int p, int left, int top, int width, int height) {
  Handle& hd = g_handles[h];
  const Picture& pic = g_pictures[p];
  // Counted first, so the spans take exactly one allocation.
  const std::size_t count = WalkSpans(pic, left, top, width, height, [](int, const Span&) {});
  hd = Handle{};
  hd.rowStart.reset(new (std::nothrow) std::uint32_t[static_cast<std::size_t>(height) + 1]);
  hd.spans.reset(new (std::nothrow) Span[count + 1]);
  if (hd.rowStart == nullptr || hd.spans == nullptr) {
    hd = Handle{};
    return false;
  }
  g_meanKnown[h] = false;
  hd.picture = p;
  hd.left = left;
  hd.top = top;
  hd.width = width;
  hd.height = height;
  std::uint32_t made = 0;
  int row = 0;
  hd.rowStart[0] = 0;
  WalkSpans(pic, left, top, width, height, [&](int y, const Span& span) {
    while (row < y) hd.rowStart[++row] = made;
    hd.spans[made++] = span;
  });
  while (row < height) hd.rowStart[++row] = made;
  return true;
}

}  // namespace

namespace shared_detail {

std::uint32_t* Canvas() { return g_canvas; }

bool BrightnessIsFull() { return g_brightnessFull; }

std::uint32_t ApplyBrightness(std::uint32_t rgb) { return g_brightnessFull ? (rgb & 0x00FFFFFFu) : Scale(rgb); }

void InitPictures() {
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
}

void ReleasePictures() {
  for (int i = 0; i < g_pictureCount; ++i) g_pictures[i] = Picture{};
  for (int i = 0; i < g_handleCount; ++i) g_handles[i] = Handle{};
  g_pictureCount = 0;
  g_handleCount = 0;
  SetDrawBrightness(255, 255, 255);
  IMG_Quit();
}

}  // namespace shared_detail

std::uint32_t* CanvasPixels() { return g_canvas; }

int ClearScreen() {
  std::memset(g_canvas, 0, sizeof g_canvas);
  return 0;
}

Color MakeColor(int r, int g, int b) {
  return (static_cast<Color>(ClampByte(r)) << 16) | (static_cast<Color>(ClampByte(g)) << 8) |
         static_cast<Color>(ClampByte(b));
}

int SetDrawBrightness(int r, int g, int b) {
  r = ClampByte(r);
  g = ClampByte(g);
  b = ClampByte(b);
  for (int v = 0; v < 256; ++v) {
    g_mulR[v] = static_cast<std::uint8_t>((v * r + 127) / 255);
    g_mulG[v] = static_cast<std::uint8_t>((v * g + 127) / 255);
    g_mulB[v] = static_cast<std::uint8_t>((v * b + 127) / 255);
  }
  g_brightnessFull = r == 255 && g == 255 && b == 255;
  return 0;
}

// Gives back the slot of the picture decoded last, when nothing refers to it.
void DropLastPicture(int p) {
  g_pictures[p] = Picture{};
  --g_pictureCount;
}

int LoadImage(const char* path, int /*flags*/) {
  if (g_handleCount >= kMaxHandles) return kInvalidHandle;
  const int p = DecodePicture(path);
  if (p < 0) return kInvalidHandle;
  if (!MakeHandle(g_handleCount, p, 0, 0, g_pictures[p].width, g_pictures[p].height)) {
    DropLastPicture(p);
    ReportAssetFailure(path, AssetErrorText(AssetError::kOutOfMemory));
    return kInvalidHandle;
  }
  return g_handleCount++;
}

int LoadImageSheet(const char* path, int cells, int columns, int rows, int cellWidth, int cellHeight,
                   int* handles, int /*flags*/) {
  if (handles == nullptr || cells <= 0 || columns <= 0 || rows <= 0 || cellWidth <= 0 || cellHeight <= 0) return -1;
  if (static_cast<long long>(columns) * rows < cells) return -1;
  if (cells > kMaxHandles - g_handleCount) return -1;
  const int p = DecodePicture(path);
  if (p < 0) return -1;
  const Picture& pic = g_pictures[p];
  if (static_cast<long long>(columns) * cellWidth > pic.width ||
      static_cast<long long>(rows) * cellHeight > pic.height) {
    DropLastPicture(p);
    ReportAssetFailure(path, "picture smaller than its sheet of cells");
    return -1;
  }
  for (int k = 0; k < cells; ++k) {
    if (!MakeHandle(g_handleCount + k, p, (k % columns) * cellWidth, (k / columns) * cellHeight, cellWidth,
                    cellHeight)) {
      for (int i = 0; i < k; ++i) g_handles[g_handleCount + i] = Handle{};
      DropLastPicture(p);
      ReportAssetFailure(path, AssetErrorText(AssetError::kOutOfMemory));
      return -1;
    }
  }
  for (int k = 0; k < cells; ++k) handles[k] = g_handleCount + k;
  g_handleCount += cells;
  return 0;
}

int DrawImage(int x, int y, int handle, int transparent) {
  if (handle < 0 || handle >= g_handleCount || g_handles[handle].picture < 0) return -1;
  const Handle& hd = g_handles[handle];
  const Picture& pic = g_pictures[hd.picture];
  // The visible part of the cell, in cell coordinates: [cx0, cx1) x [cy0, cy1).
  if (x >= kScreenWidth || y >= kScreenHeight || x <= -hd.width || y <= -hd.height) return 0;
  const int cx0 = std::max(0, -x);
  const int cy0 = std::max(0, -y);
  const int cx1 = std::min(hd.width, kScreenWidth - x);
  const int cy1 = std::min(hd.height, kScreenHeight - y);
  const bool full = g_brightnessFull;

  if (transparent == 0) {
    const int n = cx1 - cx0;
    for (int cy = cy0; cy < cy1; ++cy) {
      const std::uint32_t* src = &pic.rgb[static_cast<std::size_t>(hd.top + cy) * pic.width + hd.left + cx0];
      std::uint32_t* dst = &g_canvas[(y + cy) * kScreenWidth + x + cx0];
      if (full) {
        std::memcpy(dst, src, static_cast<std::size_t>(n) * sizeof(std::uint32_t));
      } else {
        ScaleRow(dst, src, n);
      }
    }
    return 0;
  }

  const Span* spans = hd.spans.get();
  for (int cy = cy0; cy < cy1; ++cy) {
    const std::size_t srcRow = static_cast<std::size_t>(hd.top + cy) * pic.width + hd.left;
    const std::uint32_t* srcRgb = &pic.rgb[srcRow];
    // Only blended spans read it, and a picture without an alpha plane has none.
    const std::uint8_t* srcAlpha = pic.alpha == nullptr ? nullptr : pic.alpha.get() + srcRow;
    std::uint32_t* canvasRow = &g_canvas[(y + cy) * kScreenWidth];  // cell column i is canvasRow[x + i]
    const std::uint32_t end = hd.rowStart[cy + 1];
    for (std::uint32_t s = hd.rowStart[cy]; s < end; ++s) {
      int a = spans[s].x;
      int b = a + spans[s].len;
      if (a < cx0) a = cx0;
      if (b > cx1) b = cx1;
      if (a >= b) continue;
      std::uint32_t* dst = canvasRow + x + a;
      const std::uint32_t* src = srcRgb + a;
      const int n = b - a;
      if (spans[s].blend == 0) {
        if (full) {
          std::memcpy(dst, src, static_cast<std::size_t>(n) * sizeof(std::uint32_t));
        } else {
          ScaleRow(dst, src, n);
        }
        continue;
      }
      const std::uint8_t* alpha = srcAlpha + a;
      if (full) {
        for (int i = 0; i < n; ++i) dst[i] = shared_detail::BlendPixel(dst[i], src[i], alpha[i]);
      } else {
        for (int i = 0; i < n; ++i) dst[i] = shared_detail::BlendPixel(dst[i], Scale(src[i]), alpha[i]);
      }
    }
  }
  return 0;
}

int DrawBox(int x1, int y1, int x2, int y2, Color color, int filled) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const std::uint32_t rgb = shared_detail::ApplyBrightness(color);
  // Corners far outside the picture must not overflow the width; FillCanvasRect clips the rest.
  x1 = std::clamp(x1, -1, kScreenWidth);
  x2 = std::clamp(x2, -1, kScreenWidth);
  y1 = std::clamp(y1, -1, kScreenHeight);
  y2 = std::clamp(y2, -1, kScreenHeight);
  const int w = x2 - x1 + 1;
  const int h = y2 - y1 + 1;
  if (filled != 0) {
    FillCanvasRect(x1, y1, w, h, rgb);
  } else {
    FillCanvasRect(x1, y1, w, 1, rgb);
    FillCanvasRect(x1, y2, w, 1, rgb);
    FillCanvasRect(x1, y1, 1, h, rgb);
    FillCanvasRect(x2, y1, 1, h, rgb);
  }
  return 0;
}

std::uint32_t PictureMeanColor(int handle, std::uint32_t background) {
  if (handle < 0 || handle >= g_handleCount || g_handles[handle].picture < 0) return background & 0x00FFFFFFu;
  if (!g_meanKnown[handle]) {
    // As a transparent draw shows it: black and alpha are see-through, partial alpha counts partly.
    const Handle& hd = g_handles[handle];
    const Picture& pic = g_pictures[hd.picture];
    std::uint64_t r = 0, g = 0, b = 0, weight = 0;
    for (int y = 0; y < hd.height; ++y) {
      const std::size_t row = static_cast<std::size_t>(hd.top + y) * pic.width + hd.left;
      for (int x = 0; x < hd.width; ++x) {
        const std::uint32_t p = pic.rgb[row + x];
        const std::uint32_t a = p == 0 ? 0 : (pic.alpha == nullptr ? 255 : pic.alpha[row + x]);
        r += ((p >> 16) & 0xFF) * a;
        g += ((p >> 8) & 0xFF) * a;
        b += (p & 0xFF) * a;
        weight += a;
      }
    }
    const std::uint64_t area = static_cast<std::uint64_t>(hd.width) * static_cast<std::uint64_t>(hd.height);
    g_meanRgb[handle] = weight == 0 ? 0
                                    : static_cast<std::uint32_t>(((r / weight) << 16) | ((g / weight) << 8) | (b / weight));
    g_meanCoverage[handle] = area == 0 ? 0 : static_cast<std::uint8_t>(weight / area);
    g_meanKnown[handle] = true;
  }
  return shared_detail::BlendPixel(background & 0x00FFFFFFu, g_meanRgb[handle], g_meanCoverage[handle]);
}

void FillCanvasRect(int x, int y, int w, int h, std::uint32_t color) {
  const int x0 = std::max(0, x);
  const int y0 = std::max(0, y);
  const int x1 = static_cast<int>(std::min<long long>(kScreenWidth, static_cast<long long>(x) + std::max(0, w)));
  const int y1 = static_cast<int>(std::min<long long>(kScreenHeight, static_cast<long long>(y) + std::max(0, h)));
  if (x0 >= x1 || y0 >= y1) return;
  color &= 0x00FFFFFFu;
  for (int yy = y0; yy < y1; ++yy) {
    std::uint32_t* row = &g_canvas[yy * kScreenWidth];
    std::fill(row + x0, row + x1, color);
  }
}
