// Unit tests of the picture filling a window of any size: where it sits, how it is enlarged between whole
// scales, the mouse's way back, the first window's size and the `scaling` setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl/sdl_internal.h"
#include "tests/sdl/scale_reference.h"

using namespace sdl_detail;

namespace {

// A window size and scaling setting, with the place and size the view must get.
struct PlaceCase {
  int w, h, scaling;
  int offsetX, offsetY, width, height;
};

// Fit takes the tighter side: 1366x768 is bound by its height, 768 * 4 / 3 = 1024 wide, leaving
// (1366 - 1024) / 2 = 171 on the left. At 1280x941 the width 1254.67 rounds to 1255. A window
// smaller than 640x480 keeps the picture at 1x and gives negative offsets, so the picture is cut
// evenly on both sides.
TEST(PlaceView, LargestFourByThreeCentredOrWhole) {
  const PlaceCase cases[] = {
      {1920, 1080, kScalingFit, 240, 0, 1440, 1080},  {3840, 2160, kScalingFit, 480, 0, 2880, 2160},
      {1366, 768, kScalingFit, 171, 0, 1024, 768},    {1280, 941, kScalingFit, 12, 0, 1255, 941},
      {800, 1000, kScalingFit, 0, 200, 800, 600},     {1280, 960, kScalingFit, 0, 0, 1280, 960},
      {1280, 1024, kScalingFit, 0, 32, 1280, 960},    {600, 400, kScalingFit, -20, -40, 640, 480},
      {1920, 1080, kScalingWhole, 320, 60, 1280, 960}, {1366, 768, kScalingWhole, 363, 144, 640, 480},
  };
  for (const PlaceCase& c : cases) {
    const View v = PlaceView(c.w, c.h, c.scaling);
    const std::string name = std::to_string(c.w) + "x" + std::to_string(c.h) + (c.scaling == kScalingFit ? " fit" : " whole");
    EXPECT_EQ(v.offsetX, c.offsetX) << name;
    EXPECT_EQ(v.offsetY, c.offsetY) << name;
    EXPECT_EQ(ViewWidth(v), c.width) << name;
    EXPECT_EQ(ViewHeight(v), c.height) << name;
    // The whole scale in the view is FitView's under either setting. At 1920x1080 the fitted
    // picture is 1440 wide, 2.25 times, while `scale` stays 2, so `scale` alone does not tell the
    // drawn size.
    EXPECT_EQ(v.scale, FitView(c.w, c.h).scale) << name;
  }
}

// The product wraps modulo 2^32. Because the multiplier is odd, its low 24 bits differ for every
// pixel, so a pixel taken from the wrong place has the wrong colour. The top byte is cleared,
// which leaves alpha to the scaler's argument.
std::vector<std::uint32_t> NoisePicture() {
  std::vector<std::uint32_t> picture(kPixelCount);
  for (int i = 0; i < kPixelCount; ++i) picture[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFFu;
  return picture;
}

// The mean of the picture pixels a window pixel covers, worked out apart from the scaler, channel by channel.
double CoveredMean(const std::vector<std::uint32_t>& picture, const View& v, int x, int y, int shift) {
  // The window pixel's edges are carried back into picture coordinates, and each picture pixel
  // under it counts by the area it shares. At 1366x768 the factor is 1.6, so the second column of
  // the view spans 0.625 to 1.25: 0.375 of picture column 0 and 0.25 of column 1, or 60 and 40
  // percent. The window pixel must lie inside the view, or the start would be negative.
  const double fx = static_cast<double>(ViewWidth(v)) / kScreenWidth;
  const double fy = static_cast<double>(ViewHeight(v)) / kScreenHeight;
  const double x0 = (x - v.offsetX) / fx, x1 = (x - v.offsetX + 1) / fx;
  const double y0 = (y - v.offsetY) / fy, y1 = (y - v.offsetY + 1) / fy;
  double sum = 0;
  for (int py = static_cast<int>(y0); py < kScreenHeight && py < y1; ++py) {
    const double wy = std::min(y1, py + 1.0) - std::max(y0, static_cast<double>(py));
    for (int px = static_cast<int>(x0); px < kScreenWidth && px < x1; ++px) {
      const double wx = std::min(x1, px + 1.0) - std::max(x0, static_cast<double>(px));
      sum += wx * wy * ((picture[py * kScreenWidth + px] >> shift) & 0xFF);
    }
  }
  return sum / ((x1 - x0) * (y1 - y0));
}

TEST(ScalePictureBetweenWholeScales, EachPixelIsTheMeanOfWhatItCoversAndTheBarsAreBlack) {
  const std::vector<std::uint32_t> picture = NoisePicture();
  // The first two sizes leave bars at the sides, the last one above and below.
  const int sizes[][2] = {{1366, 768}, {1280, 941}, {1000, 1000}};
  for (const auto& size : sizes) {
    const int w = size[0];
    const int h = size[1];
    // The pitch is wider than the window, so code that steps rows by `w` would land in the wrong
    // place.
    const int pitch = w + 5;
    std::vector<std::uint32_t> window(static_cast<std::size_t>(pitch) * h, 0xDEADBEEFu);
    const View v = PlaceView(w, h, kScalingFit);
    ScalePicture(window.data(), w, h, pitch, 0xFF000000u, picture.data(), v, 0, h);
    int wrong = 0;
    // Every third row is read. At 1366x768 the mix of rows repeats every 8 window rows, and 3
    // shares no factor with 8, so each kind of mix is still met. Five wrong pixels end the search
    // for a size.
    for (int y = 0; y < h && wrong < 5; y += 3) {
      for (int x = 0; x < w && wrong < 5; ++x) {
        const std::uint32_t got = window[static_cast<std::size_t>(y) * pitch + x];
        const bool inside = x >= v.offsetX && x < v.offsetX + ViewWidth(v) && y >= v.offsetY &&
                            y < v.offsetY + ViewHeight(v);
        if (!inside) {
          // Bars must be zero in the alpha byte too, although the call passes 0xFF000000.
          if (got != 0) {
            ADD_FAILURE() << w << "x" << h << " bar at " << x << "," << y << " is " << std::hex << got;
            ++wrong;
          }
          continue;
        }
        // Two mixes of 8-bit weights round twice: within 2 of the exact mean.
        bool near = (got >> 24) == 0xFF;
        for (int shift : {0, 8, 16}) {
          near = near && std::fabs(((got >> shift) & 0xFF) - CoveredMean(picture, v, x, y, shift)) <= 2.0;
        }
        if (!near) {
          ADD_FAILURE() << w << "x" << h << " at " << x << "," << y << ": " << std::hex << got;
          ++wrong;
        }
      }
    }
    // This is the first padding pixel of row 0, which must still hold the fill value.
    EXPECT_EQ(window[static_cast<std::size_t>(w)], 0xDEADBEEFu) << "the padding beyond a row is never written";
  }
}

// Every picture column comes out as a run of window columns of even width: each as wide as the others
// within one pixel, none lost, none doubled.
TEST(ScalePictureBetweenWholeScales, PixelColumnsAndRowsStayEven) {
  // On a checkerboard neighbouring columns and rows always differ, so each picture column or row
  // shows up as a run of its own brightness.
  std::vector<std::uint32_t> stripes(kPixelCount);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) stripes[y * kScreenWidth + x] = ((x + y) % 2 == 0) ? 0xFFFFFFu : 0;
  }
  const int sizes[][2] = {{1366, 768}, {1920, 1080}, {1280, 941}, {3840, 2160}};
  for (const auto& size : sizes) {
    const int w = size[0];
    const int h = size[1];
    std::vector<std::uint32_t> window(static_cast<std::size_t>(w) * h);
    const View v = PlaceView(w, h, kScalingFit);
    ScalePicture(window.data(), w, h, w, 0, stripes.data(), v, 0, h);
    // One window row inside picture row 0 and one window column inside picture column 0.
    const auto runs = [&](int count, int step, const std::uint32_t* first, int length) {
      // Cuts a line of window pixels into runs of bright and dark. `step` is 1 along a row and the
      // pitch down a column. A mixed pixel goes to the side it is nearer to: at 1920x1080 the
      // weights 64, 128 and 64 of 256 make four picture columns cover nine window columns as 2, 2,
      // 3 and 2.
      std::vector<int> lengths;
      int previous = -1;
      for (int i = 0; i < length; ++i) {
        const int bright = ((first[static_cast<std::ptrdiff_t>(i) * step] & 0xFF) >= 128) ? 1 : 0;
        // `previous` starts at -1, which is neither bright nor dark, so the first pixel opens a
        // run and back() never meets an empty list.
        if (bright != previous) lengths.push_back(0);
        ++lengths.back();
        previous = bright;
      }
      // If a column inside the picture were lost, its two neighbours of equal colour would join,
      // and 640 runs would become 638.
      EXPECT_EQ(static_cast<int>(lengths.size()), count) << w << "x" << h;
      int shortest = 1 << 30, longest = 0;
      for (int n : lengths) {
        shortest = std::min(shortest, n);
        longest = std::max(longest, n);
      }
      EXPECT_LE(longest - shortest, 1) << w << "x" << h;
    };
    runs(kScreenWidth, 1, window.data() + static_cast<std::size_t>(v.offsetY) * w + v.offsetX, ViewWidth(v));
    // Both checks start at the picture's top left pixel; this one steps by `w`, which is also the
    // pitch passed above.
    runs(kScreenHeight, w, window.data() + static_cast<std::size_t>(v.offsetY) * w + v.offsetX, ViewHeight(v));
  }
}

// What the window redraws after a few picture rows changed (a dialog's band) is what a whole redraw shows.
TEST(ScalePictureBetweenWholeScales, ABandOfPictureRowsRedrawsWhatAWholeRedrawWould) {
  std::vector<std::uint32_t> picture = NoisePicture();
  const int w = 1920;
  const int h = 1080;
  const View v = PlaceView(w, h, kScalingFit);
  std::vector<std::uint32_t> banded(static_cast<std::size_t>(w) * h);
  ScalePicture(banded.data(), w, h, w, 0, picture.data(), v, 0, h);
  // The XOR flips one bit in each colour channel, so every pixel of the band differs from before
  // in all three.
  for (int y = 100; y < 151; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) picture[y * kScreenWidth + x] ^= 0x804020u;
  }
  int top = 0;
  int bottom = 0;
  // One picture row is 2.25 window rows here. Rows 100 to 150 reach from 225 to 339.75, so the
  // band has to take in window row 339, which mixes picture rows 150 and 151. Leaving that row out
  // would keep a stale line in the window.
  PictureRowsInWindow(v, 100, 151, &top, &bottom);
  ScalePicture(banded.data(), w, h, w, 0, picture.data(), v, top, bottom);
  std::vector<std::uint32_t> whole(static_cast<std::size_t>(w) * h);
  ScalePicture(whole.data(), w, h, w, 0, picture.data(), v, 0, h);
  // `banded` still holds the first drawing outside the band, so a band that came out too small
  // shows up here.
  EXPECT_TRUE(banded == whole);
}

// The scaler draws exactly what the plain way of scaling between whole scales drew, at sizes with short and long
// runs, runs of one pixel, bars on either side and none, any alpha and pictures using all 32 bits, whole and in
// bands; with 32-byte vectors (where the processor has them) and 16-byte ones.
TEST(ScalePictureBetweenWholeScales, DrawsWhatThePlainWayDrew) {
  std::vector<std::uint32_t> picture(kPixelCount);
  // A fixed seed gives the same picture on every run. Here the top byte is filled as well, unlike
  // in NoisePicture.
  std::uint32_t seed = 12345;
  for (std::uint32_t& p : picture) {
    seed = seed * 1664525u + 1013904223u;
    p = seed;
  }
  // Runs of single colours too, so the stores of one column over the next show.
  for (int i = 0; i < kPixelCount; i += 7) picture[i] = picture[i + 1];
  struct Case {
    int w, h;
    std::uint32_t alpha;
  };
  // The enlargements run from barely above 1 (641x2000) through 1.04 (700x500) and 2.25
  // (1920x1080) to about 7.3 (4700x3500). 2133x1600 is filled without bars.
  const Case cases[] = {{1920, 1080, 0xFF000000u}, {3840, 2160, 0},          {1366, 768, 0xFF000000u},
                        {1280, 941, 0},            {1000, 1000, 0xFF000000u}, {700, 500, 0},
                        {2133, 1600, 0xFF000000u}, {641, 2000, 0},            {4700, 3500, 0xFF000000u},
                        {1600, 900, 0}};
  for (const bool wide : {true, false}) {
    // The setting applies to the ScalePicture calls that follow, so the whole table is drawn once
    // with each vector width.
    AllowWideVectors(wide);
    for (const Case& c : cases) {
      const View v = PlaceView(c.w, c.h, kScalingFit);
      // Guards the table: a size that lands on a whole scale would not test the mixing. 1920x1080
      // passes because 1440 is not 640 * 2.
      ASSERT_NE(ViewWidth(v), kScreenWidth * v.scale) << c.w << "x" << c.h << " lies between whole scales";
      const int pitch = c.w + 3;
      const std::size_t size = static_cast<std::size_t>(pitch) * c.h;
      // Both buffers start with the same fill and are compared over the full pitch, so a write
      // into the padding counts as a difference.
      std::vector<std::uint32_t> fast(size, 0xDEADBEEFu);
      std::vector<std::uint32_t> plain(size, 0xDEADBEEFu);
      ScalePicture(fast.data(), c.w, c.h, pitch, c.alpha, picture.data(), v, 0, c.h);
      ReferenceScaleBetweenWholeScales(plain.data(), c.w, c.h, pitch, c.alpha, picture.data(), v, 0, c.h);
      std::size_t differing = 0;
      for (std::size_t i = 0; i < size; ++i) differing += fast[i] != plain[i] ? 1 : 0;
      EXPECT_EQ(differing, 0u) << c.w << "x" << c.h << (wide ? " wide" : " 16-byte");
      // Bands starting and ending on plain rows and on mixed rows, one row, and one past the picture's end.
      const int bands[][2] = {{1, 2}, {c.h / 3, c.h / 3 + 7}, {c.h / 2 + 1, c.h / 2 + 3}, {c.h - 5, c.h + 4}};
      for (const auto& band : bands) {
        // Both buffers are filled afresh for each band. Otherwise the right pixels left by the
        // drawing before would hide rows that were skipped or written outside the band.
        std::fill(fast.begin(), fast.end(), 0x12345678u);
        std::fill(plain.begin(), plain.end(), 0x12345678u);
        ScalePicture(fast.data(), c.w, c.h, pitch, c.alpha, picture.data(), v, band[0], band[1]);
        ReferenceScaleBetweenWholeScales(plain.data(), c.w, c.h, pitch, c.alpha, picture.data(), v, band[0], band[1]);
        EXPECT_TRUE(fast == plain) << c.w << "x" << c.h << " rows " << band[0] << ".." << band[1];
      }
    }
  }
  // Switches the wide vectors on again for tests that run later in the same process.
  AllowWideVectors(true);
}

// A band redrawn over bars that are already black writes the picture's pixels of its rows and nothing else.
TEST(ScalePictureBetweenWholeScales, ABandOverDrawnBarsWritesOnlyThePicture) {
  const std::vector<std::uint32_t> picture = NoisePicture();
  const int sizes[][2] = {{1920, 1080}, {1000, 1000}};
  for (const auto& size : sizes) {
    const int w = size[0];
    const int h = size[1];
    const View v = PlaceView(w, h, kScalingFit);
    // A whole drawing supplies the pixels expected inside the band.
    std::vector<std::uint32_t> expected(static_cast<std::size_t>(w) * h);
    ScalePicture(expected.data(), w, h, w, 0xFF000000u, picture.data(), v, 0, h);
    // Bars marked, the picture scrambled.
    std::vector<std::uint32_t> window(expected.size());
    // Bars and picture get different marks, neither of them black, so a bar cleared again or a
    // picture row drawn outside the band can be told apart.
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const bool inside = x >= v.offsetX && x < v.offsetX + v.width && y >= v.offsetY && y < v.offsetY + v.height;
        window[static_cast<std::size_t>(y) * w + x] = inside ? 0x12345678u : 0x0BADBA25u;
      }
    }
    const int top = h / 4;
    const int bottom = h - h / 4;
    // The last argument is what keeps the scaler off the bars; the calls without it clear the bars
    // in their rows.
    ScalePicture(window.data(), w, h, w, 0xFF000000u, picture.data(), v, top, bottom, true);
    int wrong = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const bool inside = x >= v.offsetX && x < v.offsetX + v.width && y >= v.offsetY && y < v.offsetY + v.height;
        const std::uint32_t want = !inside ? 0x0BADBA25u
                                   : (y >= top && y < bottom) ? expected[static_cast<std::size_t>(y) * w + x]
                                                              : 0x12345678u;
        // Every wrong pixel is counted, but only the first three are reported one by one; the
        // total is checked after the loops.
        if (window[static_cast<std::size_t>(y) * w + x] != want && ++wrong <= 3) {
          ADD_FAILURE() << w << "x" << h << " at " << x << "," << y;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << w << "x" << h;
  }
}

TEST(WindowToPicture, AFilledViewMapsBackToThePixelDrawnThere) {
  const int sizes[][2] = {{1920, 1080}, {1366, 768}, {1280, 941}, {1280, 960}};
  for (const auto& size : sizes) {
    const View v = PlaceView(size[0], size[1], kScalingFit);
    for (int p = 0; p < kScreenWidth; ++p) {
      int wx = 0, wy = 0, nextX = 0, nextY = 0;
      // The row p * 3 / 4 runs from 0 to 479 while p runs from 0 to 639, so one loop covers every
      // column and every row. At the last p the second call asks for 640 and 480, the picture's
      // far edges.
      PictureToWindow(v, p, p * 3 / 4, &wx, &wy);
      PictureToWindow(v, p + 1, p * 3 / 4 + 1, &nextX, &nextY);
      // The middle of the window pixels that start in picture pixel p.
      int px = 0, py = 0;
      // The window pixels run from wx to nextX - 1, and the middle is taken of these two. At
      // 1920x1080 picture column 1 has window columns 243 and 244; the middle is 243, and 3 / 2.25
      // leads back to 1.
      WindowToPicture(v, (wx + nextX - 1) / 2, (wy + nextY - 1) / 2, &px, &py);
      ASSERT_EQ(px, p) << size[0] << "x" << size[1];
      ASSERT_EQ(py, p * 3 / 4) << size[0] << "x" << size[1];
    }
    int px = 0, py = 0;
    // Positions outside are neither clamped nor cut toward zero. One window pixel left of the
    // picture is less than one picture pixel away, and plain integer division would turn it into
    // column 0.
    WindowToPicture(v, v.offsetX - 1, v.offsetY + ViewHeight(v), &px, &py);
    EXPECT_EQ(px, -1) << "beside the picture";
    EXPECT_EQ(py, kScreenHeight) << "below the picture";
  }
}

// `asked` and `remembered` are scales, with 0 for none. The usable size is the desktop's room for
// the window together with its frame.
struct SizeCase {
  const char* name;
  int asked, remembered, usableW, usableH;
  WindowFrame frame;
  int scaling;
  WindowSize size;
};

TEST(ChooseWindowSize, TheLargestThatFitsWithItsFrame) {
  // The first and third numbers take height, 25 together, and the others take 2 of the width. On
  // 1280x960 this leaves 935 rows, and 935 * 4 / 3 rounds to 1247 columns.
  const WindowFrame openbox{20, 1, 5, 1};
  const WindowFrame none{0, 0, 0, 0};
  const SizeCase cases[] = {
      {"1280x960 under a window manager", 0, 0, 1280, 960, openbox, kScalingFit, {1247, 935}},
      {"1366x768 laptop", 0, 0, 1366, 768, openbox, kScalingFit, {991, 743}},
      {"1920x1080", 0, 0, 1920, 1080, openbox, kScalingFit, {1407, 1055}},
      {"1280x1024 without frames: 2x exactly", 0, 0, 1280, 1024, none, kScalingFit, {1280, 960}},
      {"whole scaling keeps the whole scale", 0, 0, 1280, 960, openbox, kScalingWhole, {640, 480}},
      {"asked wins", 2, 0, 1366, 768, openbox, kScalingFit, {1280, 960}},
      {"remembered and fitting", 0, 1, 1920, 1080, openbox, kScalingFit, {640, 480}},
      {"remembered but too large now", 0, 3, 1920, 1080, openbox, kScalingFit, {1407, 1055}},
      {"a desktop smaller than 1x still gets 1x", 0, 0, 600, 400, openbox, kScalingFit, {640, 480}},
      {"never above 8x", 0, 0, 100000, 100000, none, kScalingFit, {5120, 3840}},
  };
  // An asked scale is taken even where it does not fit, a remembered one only where it does. A
  // remembered 3 would need 1920x1440, so on 1920x1080 the choice falls back to the largest
  // fitting size.
  for (const SizeCase& c : cases) {
    const WindowSize got = ChooseWindowSize(c.asked, c.remembered, c.usableW, c.usableH, c.frame, c.scaling);
    EXPECT_EQ(got.w, c.size.w) << c.name;
    EXPECT_EQ(got.h, c.size.h) << c.name;
  }
}

}  // namespace
