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
// A variant (the same picture with other words) keeps only the rows that differ from its base picture: row y
// is its own row rowOf[y], or the base's row y when rowOf[y] < 0.
struct Picture {
  int width = 0;
  int height = 0;
  std::unique_ptr<std::uint32_t[]> rgb;   // 0x00RRGGBB, row by row
  std::unique_ptr<std::uint8_t[]> alpha;  // row by row; none when every pixel is opaque
  int base = -1;                          // a variant's base picture, never itself a variant
  std::unique_ptr<std::int32_t[]> rowOf;  // a variant's rows, height entries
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

// Where row y of a picture is kept: the picture and its row within the picture's own pixels.
const Picture& RowOwner(const Picture& pic, int y, std::size_t* row) {
  if (pic.rowOf != nullptr) {
    const std::int32_t own = pic.rowOf[y];
    if (own < 0) {
      *row = static_cast<std::size_t>(y);
      return g_pictures[pic.base];
    }
    *row = static_cast<std::size_t>(own);
    return pic;
  }
  *row = static_cast<std::size_t>(y);
  return pic;
}

// Row y's colours, from its first pixel.
const std::uint32_t* RgbRow(const Picture& pic, int y) {
  std::size_t row = 0;
  const Picture& owner = RowOwner(pic, y, &row);
  return owner.rgb.get() + row * owner.width;
}

// Row y's alpha, from its first pixel; nullptr when the row is wholly opaque.
const std::uint8_t* AlphaRow(const Picture& pic, int y) {
  std::size_t row = 0;
  const Picture& owner = RowOwner(pic, y, &row);
  return owner.alpha == nullptr ? nullptr : owner.alpha.get() + row * owner.width;
}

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

bool SameRow(const Picture& a, int ya, const Picture& b, int yb) {
  const std::size_t w = static_cast<std::size_t>(a.width);
  if (std::memcmp(RgbRow(a, ya), RgbRow(b, yb), w * sizeof(std::uint32_t)) != 0) return false;
  const std::uint8_t* alphaA = AlphaRow(a, ya);
  const std::uint8_t* alphaB = AlphaRow(b, yb);
  for (std::size_t x = 0; x < w; ++x) {
    if ((alphaA == nullptr ? 255 : alphaA[x]) != (alphaB == nullptr ? 255 : alphaB[x])) return false;
  }
  return true;
}

// Makes picture p, just decoded whole, a variant of picture `base` that keeps only the rows that differ from
// it. A picture of another size is kept whole, as is any whose smaller copy cannot be had.
void KeepDifferingRows(int p, int base) {
  Picture& pic = g_pictures[p];
  if (base < 0 || base >= p || g_pictures[base].rowOf != nullptr) return;
  const Picture& from = g_pictures[base];
  if (from.width != pic.width || from.height != pic.height) return;
  std::unique_ptr<std::int32_t[]> rowOf(new (std::nothrow) std::int32_t[static_cast<std::size_t>(pic.height)]);
  if (rowOf == nullptr) return;
  int kept = 0;
  bool keptAlpha = false;
  for (int y = 0; y < pic.height; ++y) {
    const bool same = SameRow(pic, y, from, y);
    rowOf[y] = same ? -1 : kept++;
    if (!same && AlphaRow(pic, y) != nullptr) {
      const std::uint8_t* a = AlphaRow(pic, y);
      for (int x = 0; x < pic.width && !keptAlpha; ++x) keptAlpha = a[x] != 255;
    }
  }
  const std::size_t w = static_cast<std::size_t>(pic.width);
  const std::size_t n = w * static_cast<std::size_t>(kept);
  std::unique_ptr<std::uint32_t[]> rgb(new (std::nothrow) std::uint32_t[n > 0 ? n : 1]);
  std::unique_ptr<std::uint8_t[]> alpha(keptAlpha ? new (std::nothrow) std::uint8_t[n] : nullptr);
  if (rgb == nullptr || (keptAlpha && alpha == nullptr)) return;
  for (int y = 0; y < pic.height; ++y) {
    if (rowOf[y] < 0) continue;
    const std::size_t at = static_cast<std::size_t>(rowOf[y]) * w;
    std::memcpy(rgb.get() + at, RgbRow(pic, y), w * sizeof(std::uint32_t));
    if (!keptAlpha) continue;
    const std::uint8_t* a = AlphaRow(pic, y);
    if (a != nullptr) {
      std::memcpy(alpha.get() + at, a, w);
    } else {
      std::memset(alpha.get() + at, 255, w);
    }
  }
  pic.rgb = std::move(rgb);
  pic.alpha = std::move(alpha);
  pic.rowOf = std::move(rowOf);
  pic.base = base;
}

// What a transparent draw does with pixel x of a row: 0 skips it, 1 copies it, 2 blends it.
int PixelKind(const std::uint32_t* rgb, const std::uint8_t* alpha, int x) {
  const std::uint8_t a = alpha == nullptr ? 255 : alpha[x];
  if (a == 0 || rgb[x] == 0) return 0;
  return a == 255 ? 1 : 2;
}

// Walks the spans of a cell row by row: calls emit(row, span) for each, in order. Returns the span count.
template <class Emit>
std::size_t WalkSpans(const Picture& pic, int left, int top, int width, int height, Emit emit) {
  std::size_t count = 0;
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* rgb = RgbRow(pic, top + y) + left;
    const std::uint8_t* alpha = AlphaRow(pic, top + y);
    if (alpha != nullptr) alpha += left;
    int x = 0;
    while (x < width) {
      const int k = PixelKind(rgb, alpha, x);
      int end = x + 1;
      while (end < width && PixelKind(rgb, alpha, end) == k) ++end;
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

namespace {

// The picture a handle shows, or -1.
int PictureOf(int handle) {
  return handle >= 0 && handle < g_handleCount ? g_handles[handle].picture : -1;
}

// LoadImage, kept as a variant of picture `base` when base >= 0.
int LoadPicture(const char* path, int base) {
  if (g_handleCount >= kMaxHandles) return kInvalidHandle;
  const int p = DecodePicture(path);
  if (p < 0) return kInvalidHandle;
  KeepDifferingRows(p, base);
  if (!MakeHandle(g_handleCount, p, 0, 0, g_pictures[p].width, g_pictures[p].height)) {
    DropLastPicture(p);
    ReportAssetFailure(path, AssetErrorText(AssetError::kOutOfMemory));
    return kInvalidHandle;
  }
  return g_handleCount++;
}

// LoadImageSheet, its picture kept as a variant of picture `base` when base >= 0.
int LoadPictureSheet(const char* path, int base, int cells, int columns, int rows, int cellWidth, int cellHeight,
                     int* handles) {
  if (handles == nullptr || cells <= 0 || columns <= 0 || rows <= 0 || cellWidth <= 0 || cellHeight <= 0) return -1;
  if (static_cast<long long>(columns) * rows < cells) return -1;
  if (cells > kMaxHandles - g_handleCount) return -1;
  const int p = DecodePicture(path);
  if (p < 0) return -1;
  KeepDifferingRows(p, base);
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

}  // namespace

int LoadImage(const char* path, int /*flags*/) { return LoadPicture(path, -1); }

int LoadImageVariant(const char* path, int base) { return LoadPicture(path, PictureOf(base)); }

int LoadImageSheet(const char* path, int cells, int columns, int rows, int cellWidth, int cellHeight,
                   int* handles, int /*flags*/) {
  return LoadPictureSheet(path, -1, cells, columns, rows, cellWidth, cellHeight, handles);
}

int LoadImageSheetVariant(const char* path, int base, int cells, int columns, int rows, int cellWidth,
                          int cellHeight, int* handles) {
  return LoadPictureSheet(path, PictureOf(base), cells, columns, rows, cellWidth, cellHeight, handles);
}

std::size_t PicturePixelBytes() {
  std::size_t bytes = 0;
  for (int i = 0; i < g_pictureCount; ++i) {
    const Picture& pic = g_pictures[i];
    std::size_t rows = static_cast<std::size_t>(pic.height);
    if (pic.rowOf != nullptr) {
      rows = 0;
      for (int y = 0; y < pic.height; ++y) rows += pic.rowOf[y] >= 0 ? 1 : 0;
      bytes += static_cast<std::size_t>(pic.height) * sizeof(std::int32_t);
    }
    bytes += rows * static_cast<std::size_t>(pic.width) * (sizeof(std::uint32_t) + (pic.alpha != nullptr ? 1 : 0));
  }
  return bytes;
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
      const std::uint32_t* src = RgbRow(pic, hd.top + cy) + hd.left + cx0;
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
    const std::uint32_t* srcRgb = RgbRow(pic, hd.top + cy) + hd.left;
    // Only blended spans read it, and a wholly opaque row has none.
    const std::uint8_t* srcAlpha = AlphaRow(pic, hd.top + cy);
    if (srcAlpha != nullptr) srcAlpha += hd.left;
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
      const std::uint32_t* rgb = RgbRow(pic, hd.top + y) + hd.left;
      const std::uint8_t* alpha = AlphaRow(pic, hd.top + y);
      for (int x = 0; x < hd.width; ++x) {
        const std::uint32_t p = rgb[x];
        const std::uint32_t a = p == 0 ? 0 : (alpha == nullptr ? 255 : alpha[hd.left + x]);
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
