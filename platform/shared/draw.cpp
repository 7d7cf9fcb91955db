// The canvas, the pictures and the draw brightness: ClearScreen, MakeColor, LoadImage, LoadImageSheet,
// DrawImage, SetDrawBrightness, FillCanvasRect.
//
// Pictures are decoded once, at load time, into runs of 0x00RRGGBB pixels with their alpha; black between the
// runs takes no memory. Every handle (a whole picture or one cell of a sheet) keeps, per row, the spans of
// pixels a transparent draw touches: fully opaque spans (copied with memcpy at full brightness) and partially
// transparent spans (blended). Nothing is allocated while drawing.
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
//
// A picture keeps, row by row, runs of pixels; the pixels between runs are black, which a transparent draw
// skips and an opaque one draws black, so they take no memory (most of a sheet of sprites is black). A variant
// of another picture (the same picture with other words) keeps only the pixels where it differs: its other
// runs point into the memory of the picture it was made from, which stays loaded as long as it does.
struct Run {
  std::uint16_t x;            // from the row's left edge
  std::uint16_t len;          // pixels
  const std::uint32_t* rgb;   // the run's first pixel, 0x00RRGGBB
  const std::uint8_t* alpha;  // its first alpha; null when every pixel of the run is opaque
};

struct Picture {
  int width = 0;
  int height = 0;
  std::unique_ptr<std::uint32_t[]> rgb;       // the picture's own pixels, run after run
  std::unique_ptr<std::uint8_t[]> alpha;      // beside them; none when every one is opaque
  std::unique_ptr<std::uint32_t[]> rowStart;  // height + 1 indexes into runs
  std::unique_ptr<Run[]> runs;
  std::size_t ownPixels = 0;
};

// A run of a cell's row that a transparent draw touches: every pixel fully opaque (copied with memcpy at full
// brightness) or every pixel partially transparent (blended).
struct Span {
  const std::uint32_t* rgb;   // its first pixel
  const std::uint8_t* alpha;  // its first alpha; only blended spans read it
  std::uint16_t x;            // from the cell's left edge
  std::uint16_t len;          // pixels
  std::uint16_t blend;        // 0: every pixel fully opaque; 1: every pixel partially transparent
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


// One picture row spread out, for the work done at load time and for PictureMeanColor: colour, alpha and the
// run each pixel came from (-1: black between runs). Scratch memory, so spreading a row allocates nothing.
struct SpreadRow {
  std::uint32_t rgb[kMaxPictureSide];
  std::uint8_t alpha[kMaxPictureSide];
  std::int32_t run[kMaxPictureSide];
};
SpreadRow g_spread;

void Spread(const Picture& pic, int y, SpreadRow& out) {
  std::fill(out.rgb, out.rgb + pic.width, 0u);
  std::fill(out.alpha, out.alpha + pic.width, std::uint8_t{255});
  std::fill(out.run, out.run + pic.width, -1);
  for (std::uint32_t r = pic.rowStart[y]; r < pic.rowStart[y + 1]; ++r) {
    const Run& run = pic.runs[r];
    std::memcpy(out.rgb + run.x, run.rgb, run.len * sizeof(std::uint32_t));
    if (run.alpha != nullptr) std::memcpy(out.alpha + run.x, run.alpha, run.len);
    std::fill(out.run + run.x, out.run + run.x + run.len, static_cast<std::int32_t>(r));
  }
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

// Whether two pixels draw alike, opaque and transparent: the same colour, and the same alpha unless black.
bool DrawAlike(std::uint32_t rgbA, std::uint8_t alphaA, std::uint32_t rgbB, std::uint8_t alphaB) {
  return rgbA == rgbB && (rgbA == 0 || alphaA == alphaB);
}

// A black gap this long ends a run: shorter ones cost less kept as pixels than as another run.
constexpr int kRunBreak = 8;

// The runs of row y of a picture being made from its decoded pixels (rgb, alpha: the row's), in order: the
// row's own pixels from the first to the last that differ from `base` (all of them without a base), split
// where kRunBreak or more are black, and the base's runs outside them. Fills out[]; own runs have a null rgb
// and their pixels' offset in the row in x. Returns the run count (at most the width).
int PlanRow(const std::uint32_t* rgb, const std::uint8_t* alpha, int width, const Picture* base, int y, Run* out) {
  int ownFrom = 0;
  int ownTo = width;
  if (base != nullptr) {
    Spread(*base, y, g_spread);
    while (ownFrom < width && DrawAlike(rgb[ownFrom], alpha[ownFrom], g_spread.rgb[ownFrom], g_spread.alpha[ownFrom]))
      ++ownFrom;
    while (ownTo > ownFrom && DrawAlike(rgb[ownTo - 1], alpha[ownTo - 1], g_spread.rgb[ownTo - 1], g_spread.alpha[ownTo - 1]))
      --ownTo;
  }
  int count = 0;
  // The base's runs, cut to [from, to).
  const auto baseRuns = [&](int from, int to) {
    if (base == nullptr) return;
    for (std::uint32_t r = base->rowStart[y]; r < base->rowStart[y + 1]; ++r) {
      const Run& run = base->runs[r];
      const int a = std::max<int>(run.x, from);
      const int b = std::min<int>(run.x + run.len, to);
      if (a >= b) continue;
      out[count++] = Run{static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b - a), run.rgb + (a - run.x),
                         run.alpha == nullptr ? nullptr : run.alpha + (a - run.x)};
    }
  };
  baseRuns(0, ownFrom);
  int x = ownFrom;
  while (x < ownTo) {
    while (x < ownTo && rgb[x] == 0) ++x;
    if (x >= ownTo) break;
    const int first = x;
    int last = x;  // the last pixel that is not black
    while (x < ownTo && x - last < kRunBreak) {
      if (rgb[x] != 0) last = x;
      ++x;
    }
    out[count++] = Run{static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(last + 1 - first), nullptr, nullptr};
    x = last + 1;
  }
  baseRuns(ownTo, width);
  return count;
}

// Makes picture p from its decoded pixels, as a variant of picture `base` when base >= 0 (and the same size).
// False when its memory cannot be had.
bool KeepPixels(Picture& pic, const std::uint32_t* rgb, const std::uint8_t* alpha, int base) {
  const Picture* from = base >= 0 && g_pictures[base].width == pic.width && g_pictures[base].height == pic.height
                            ? &g_pictures[base]
                            : nullptr;
  static Run planned[kMaxPictureSide];
  const std::size_t w = static_cast<std::size_t>(pic.width);
  // Counted first, so that each part takes one allocation.
  std::size_t runCount = 0;
  std::size_t own = 0;
  bool seeThrough = false;
  for (int y = 0; y < pic.height; ++y) {
    const int n = PlanRow(rgb + y * w, alpha + y * w, pic.width, from, y, planned);
    runCount += static_cast<std::size_t>(n);
    for (int i = 0; i < n; ++i) {
      if (planned[i].rgb != nullptr) continue;
      own += planned[i].len;
      const std::uint8_t* a = alpha + y * w + planned[i].x;
      for (int k = 0; k < planned[i].len && !seeThrough; ++k) seeThrough = a[k] != 255;
    }
  }
  pic.rowStart.reset(new (std::nothrow) std::uint32_t[static_cast<std::size_t>(pic.height) + 1]);
  pic.runs.reset(new (std::nothrow) Run[runCount + 1]);
  pic.rgb.reset(new (std::nothrow) std::uint32_t[own + 1]);
  pic.alpha.reset(seeThrough ? new (std::nothrow) std::uint8_t[own + 1] : nullptr);
  if (pic.rowStart == nullptr || pic.runs == nullptr || pic.rgb == nullptr || (seeThrough && pic.alpha == nullptr))
    return false;
  pic.ownPixels = own;
  std::size_t made = 0;
  std::size_t kept = 0;
  for (int y = 0; y < pic.height; ++y) {
    pic.rowStart[y] = static_cast<std::uint32_t>(made);
    const int n = PlanRow(rgb + y * w, alpha + y * w, pic.width, from, y, planned);
    for (int i = 0; i < n; ++i) {
      Run run = planned[i];
      if (run.rgb == nullptr) {
        const std::size_t at = y * w + run.x;
        std::memcpy(pic.rgb.get() + kept, rgb + at, run.len * sizeof(std::uint32_t));
        run.rgb = pic.rgb.get() + kept;
        bool opaque = true;
        for (int k = 0; k < run.len && opaque; ++k) opaque = alpha[at + k] == 255;
        if (!opaque) {
          std::memcpy(pic.alpha.get() + kept, alpha + at, run.len);
          run.alpha = pic.alpha.get() + kept;
        }
        kept += run.len;
      }
      pic.runs[made++] = run;
    }
  }
  pic.rowStart[pic.height] = static_cast<std::uint32_t>(made);
  return true;
}

// Decodes an asset into a new picture, a variant of picture `base` when base >= 0; its index, or -1 (and one
// reported line saying why).
int DecodePicture(const char* path, int base) {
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
  // The decoded pixels, split into colour and alpha, only while the picture is made.
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::unique_ptr<std::uint32_t[]> rgb(new (std::nothrow) std::uint32_t[n + 1]);
  std::unique_ptr<std::uint8_t[]> alpha(new (std::nothrow) std::uint8_t[n + 1]);
  if (rgb != nullptr && alpha != nullptr) {
    SDL_LockSurface(argb);
    for (int y = 0; y < height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                               static_cast<std::size_t>(y) * argb->pitch);
      for (int x = 0; x < width; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * width + x;
        rgb[i] = row[x] & 0x00FFFFFFu;
        alpha[i] = static_cast<std::uint8_t>(row[x] >> 24);
      }
    }
    SDL_UnlockSurface(argb);
  }
  SDL_FreeSurface(argb);
  Picture& pic = g_pictures[g_pictureCount];
  pic.width = width;
  pic.height = height;
  if (rgb == nullptr || alpha == nullptr || !KeepPixels(pic, rgb.get(), alpha.get(), base)) {
    pic = Picture{};
    ReportAssetFailure(path, AssetErrorText(AssetError::kOutOfMemory));
    return -1;
  }
  return g_pictureCount++;
}

// What a transparent draw does with a pixel: 0 skips it, 1 copies it, 2 blends it.
int PixelKind(std::uint32_t rgb, std::uint8_t alpha) {
  if (alpha == 0 || rgb == 0) return 0;
  return alpha == 255 ? 1 : 2;
}

// Walks the spans of a cell row by row: calls emit(row, span) for each, in order. A span lies within one run.
// Returns the span count.
template <class Emit>
std::size_t WalkSpans(const Picture& pic, int left, int top, int width, int height, Emit emit) {
  std::size_t count = 0;
  const SpreadRow& row = g_spread;
  for (int y = 0; y < height; ++y) {
    Spread(pic, top + y, g_spread);
    int x = 0;
    while (x < width) {
      const int k = PixelKind(row.rgb[left + x], row.alpha[left + x]);
      const std::int32_t r = row.run[left + x];
      int end = x + 1;
      while (end < width && PixelKind(row.rgb[left + end], row.alpha[left + end]) == k && row.run[left + end] == r) ++end;
      if (k != 0) {
        const Run& run = pic.runs[r];
        const int offset = left + x - run.x;
        emit(y, Span{run.rgb + offset, run.alpha == nullptr ? nullptr : run.alpha + offset,
                     static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(end - x),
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
  const int p = DecodePicture(path, base);
  if (p < 0) return kInvalidHandle;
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
  const int p = DecodePicture(path, base);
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
    bytes += pic.ownPixels * (sizeof(std::uint32_t) + (pic.alpha != nullptr ? 1 : 0));
    bytes += pic.rowStart[pic.height] * sizeof(Run) + (static_cast<std::size_t>(pic.height) + 1) * sizeof(std::uint32_t);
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
    // Each row's runs in turn, black between them.
    const int from = hd.left + cx0;
    const int to = hd.left + cx1;
    for (int cy = cy0; cy < cy1; ++cy) {
      std::uint32_t* dst = &g_canvas[(y + cy) * kScreenWidth + x + cx0];  // picture column i is dst[i - from]
      const int py = hd.top + cy;
      int at = from;
      for (std::uint32_t r = pic.rowStart[py]; r < pic.rowStart[py + 1]; ++r) {
        const Run& run = pic.runs[r];
        if (run.x >= to) break;
        const int a = std::max<int>(run.x, at);
        const int b = std::min<int>(run.x + run.len, to);
        if (a >= b) continue;
        std::fill(dst + (at - from), dst + (a - from), 0u);
        if (full) {
          std::memcpy(dst + (a - from), run.rgb + (a - run.x), static_cast<std::size_t>(b - a) * sizeof(std::uint32_t));
        } else {
          ScaleRow(dst + (a - from), run.rgb + (a - run.x), b - a);
        }
        at = b;
      }
      std::fill(dst + (at - from), dst + (to - from), 0u);
    }
    return 0;
  }

  const Span* spans = hd.spans.get();
  for (int cy = cy0; cy < cy1; ++cy) {
    std::uint32_t* canvasRow = &g_canvas[(y + cy) * kScreenWidth];  // cell column i is canvasRow[x + i]
    const std::uint32_t end = hd.rowStart[cy + 1];
    for (std::uint32_t s = hd.rowStart[cy]; s < end; ++s) {
      int a = spans[s].x;
      int b = a + spans[s].len;
      if (a < cx0) a = cx0;
      if (b > cx1) b = cx1;
      if (a >= b) continue;
      std::uint32_t* dst = canvasRow + x + a;
      const std::uint32_t* src = spans[s].rgb + (a - spans[s].x);
      const int n = b - a;
      if (spans[s].blend == 0) {
        if (full) {
          std::memcpy(dst, src, static_cast<std::size_t>(n) * sizeof(std::uint32_t));
        } else {
          ScaleRow(dst, src, n);
        }
        continue;
      }
      const std::uint8_t* alpha = spans[s].alpha + (a - spans[s].x);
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
      Spread(pic, hd.top + y, g_spread);
      for (int x = hd.left; x < hd.left + hd.width; ++x) {
        const std::uint32_t p = g_spread.rgb[x];
        const std::uint32_t a = p == 0 ? 0 : g_spread.alpha[x];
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
