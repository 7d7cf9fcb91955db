// The first, plain way of drawing the picture between whole scales (see scale_reference.h).
#include "tests/sdl/scale_reference.h"

#include <cstring>
#include <vector>

using namespace sdl_detail;

namespace {

// For each pixel of a line of `size` window pixels showing `count` picture pixels: the picture pixel it
// starts in, and how much of it (0..255 of 256) the next picture pixel covers.
void MakeCoverage(int count, int size, std::vector<int>& source, std::vector<int>& next) {
  // Lengths are counted in units of 1/size of a picture pixel, so a window pixel is `count` units
  // wide. `size` must not be below `count`, or a window pixel could touch three picture pixels and
  // one weight would not describe it.
  source.assign(size, 0);
  next.assign(size, 0);
  for (int x = 0; x < size; ++x) {
    const long long first = static_cast<long long>(x) * count / size;
    const long long over = static_cast<long long>(x + 1) * count - (first + 1) * size;
    // With 640 shown over 1440, x = 2 starts in pixel 0 and reaches 480 units into pixel 1, giving
    // 192. In the last picture pixel `over` is never positive, so no weight asks for a pixel past
    // the end.
    int weight = over > 0 ? static_cast<int>((over * 256 + count / 2) / count) : 0;
    int at = static_cast<int>(first);
    if (weight >= 256) {
      at += 1;
      weight = 0;
    }
    source[x] = at;
    next[x] = weight;
  }
}

// The weights add up to 256, so a channel plus its rounding half stays below 65536 and cannot
// carry into its neighbour. The top byte is dropped; the caller puts alpha in.
std::uint32_t Mix(std::uint32_t p, std::uint32_t q, std::uint32_t w) {
  const std::uint32_t keep = 256 - w;
  const std::uint32_t rb = (((p & 0xFF00FFu) * keep + (q & 0xFF00FFu) * w + 0x800080u) >> 8) & 0xFF00FFu;
  const std::uint32_t g = (((p & 0x00FF00u) * keep + (q & 0x00FF00u) * w + 0x008000u) >> 8) & 0x00FF00u;
  return rb | g;
}

}  // namespace

void ReferenceScaleBetweenWholeScales(std::uint32_t* dst, int w, int h, int pitch, std::uint32_t alpha,
                                      const std::uint32_t* pixels, const View& v, int windowTop, int windowBottom) {
  if (windowTop < 0) windowTop = 0;
  if (windowBottom > h) windowBottom = h;
  std::vector<int> columnSource, columnNext, rowSource, rowNext;
  MakeCoverage(kScreenWidth, v.width, columnSource, columnNext);
  MakeCoverage(kScreenHeight, v.height, rowSource, rowNext);
  std::vector<int> run(kScreenWidth, 0), edge(kScreenWidth, 0);
  // Each picture column becomes `run` plain window columns and at most one mixed with the next
  // column, so the runs and edges add up to v.width.
  for (int x = 0; x < v.width; ++x) {
    if (columnNext[x] == 0) {
      ++run[columnSource[x]];
    } else {
      edge[columnSource[x]] = columnNext[x];
    }
  }
  // Every picture row enlarged to the view's width.
  std::vector<std::uint32_t> enlarged(static_cast<std::size_t>(kScreenHeight) * v.width);
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint32_t* src = pixels + static_cast<std::ptrdiff_t>(y) * kScreenWidth;
    std::uint32_t* out = enlarged.data() + static_cast<std::ptrdiff_t>(y) * v.width;
    for (int x = 0; x < kScreenWidth; ++x) {
      for (int n = run[x]; n > 0; --n) *out++ = src[x] | alpha;
      if (edge[x] != 0) *out++ = Mix(src[x], src[x + 1], static_cast<std::uint32_t>(edge[x])) | alpha;
    }
  }
  const int right = v.offsetX + v.width;
  for (int y = windowTop; y < windowBottom; ++y) {
    std::uint32_t* row = dst + static_cast<std::ptrdiff_t>(y) * pitch;
    const int oy = y - v.offsetY;
    if (oy < 0 || oy >= v.height) {
      // Bars are zero in all four bytes, without `alpha`, and end at `w`, so the padding up to
      // `pitch` keeps its contents.
      std::memset(row, 0, static_cast<std::size_t>(w) * 4);
      continue;
    }
    if (v.offsetX > 0) std::memset(row, 0, static_cast<std::size_t>(v.offsetX) * 4);
    if (right < w) std::memset(row + right, 0, static_cast<std::size_t>(w - right) * 4);
    const auto* upper = reinterpret_cast<const std::uint8_t*>(enlarged.data() +
                                                              static_cast<std::ptrdiff_t>(rowSource[oy]) * v.width);
    auto* out = reinterpret_cast<std::uint8_t*>(row + v.offsetX);
    // A weight above zero means there is a picture row below, so `lower` stays inside `enlarged`.
    const int weight = rowNext[oy];
    if (weight == 0) {
      std::memcpy(out, upper, static_cast<std::size_t>(v.width) * 4);
      continue;
    }
    // Byte by byte, alpha too, which both rows share.
    const std::uint8_t* lower = upper + static_cast<std::ptrdiff_t>(v.width) * 4;
    for (int i = 0; i < v.width * 4; ++i) {
      out[i] = static_cast<std::uint8_t>((upper[i] * (256 - weight) + lower[i] * weight + 128) >> 8);
    }
  }
}
