// Pixel drawing and text for the generated pictures; everything is integer-deterministic for the same inputs.
#include "assets/canvas.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "common/font_file.h"

namespace art {

// Holds pictures as a plain array of RGBA pixels and draws shapes and text into it. The shape
// tools end in Set or Blend, which drop pixels outside the canvas, so shapes may hang over an
// edge. Text takes a longer path: a cached font renders a string, RenderText turns the result into
// a canvas, and DrawText blits that, while Lettering thickens, shades and outlines it first. The
// font cache is shared by the text functions, so InitText has to run before them and QuitText
// after the last of them.
Canvas::Canvas(int width, int height, Rgba fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, fill) {}

// Works on alpha as well as colour. t is not clamped: callers keep it in 0..1, or a channel could
// leave 0..255 and wrap in the cast. Channels 100 and 200 at t = 0.25 give 125.
Rgba Mix(Rgba a, Rgba b, double t) {
  auto lerp = [t](int p, int q) { return static_cast<std::uint8_t>(std::lround(p + (q - p) * t)); };
  return Rgba{lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a)};
}

double Bayer(int x, int y) {
  // Each of 0..15 occurs once, so a fraction f lights about f of every 4x4 block. The half step
  // keeps thresholds between 0.03125 and 0.96875, so a fraction of exactly 0 never passes a
  // "greater than" test. The mask also handles negative coordinates.
  static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return (m[y & 3][x & 3] + 0.5) / 16.0;
}

void Canvas::Blend(int x, int y, Rgba c, double strength) {
  if (!Inside(x, y)) return;
  const double sa = c.a / 255.0 * strength;
  // Besides saving work, this keeps oa above zero for the division below, even over a fully
  // transparent pixel.
  if (sa <= 0) return;
  Rgba& d = pixels_[Index(x, y)];
  const double da = d.a / 255.0;
  const double oa = sa + da * (1 - sa);
  auto ch = [&](int s, int dd) {
    // Colours are stored without alpha multiplied in, so the weighted sum is divided by the
    // resulting alpha. Over a clear pixel the source colour comes out unchanged; white at alpha 51
    // over opaque black gives 51 per channel.
    return static_cast<std::uint8_t>(std::lround((s * sa + dd * da * (1 - sa)) / oa));
  };
  d = Rgba{ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), static_cast<std::uint8_t>(std::lround(oa * 255))};
}

void Canvas::FillRect(int x, int y, int w, int h, Rgba c) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) Set(i, j, c);
}

void Canvas::FrameRect(int x, int y, int w, int h, Rgba c) {
  HLine(x, x + w - 1, y, c);
  HLine(x, x + w - 1, y + h - 1, c);
  VLine(x, y, y + h - 1, c);
  VLine(x + w - 1, y, y + h - 1, c);
}

// Both ends are included and may come in either order.
void Canvas::HLine(int x0, int x1, int y, Rgba c) {
  for (int i = std::min(x0, x1); i <= std::max(x0, x1); ++i) Set(i, y, c);
}

void Canvas::VLine(int x, int y0, int y1, Rgba c) {
  for (int j = std::min(y0, y1); j <= std::max(y0, y1); ++j) Set(x, j, c);
}

// Bresenham's line with one error term for both axes; dy is kept negative. From (0,0) to (4,2) it
// sets (0,0), (1,1), (2,1), (3,2) and (4,2).
void Canvas::Line(int x0, int y0, int x1, int y1, Rgba c) {
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    Set(x0, y0, c);
    if (x0 == x1 && y0 == y1) break;
    // Taken once, before either step, because both tests must see the same error; a diagonal move
    // happens when both pass.
    const int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x0 += sx; }
    if (e2 <= dx) { err += dx; y0 += sy; }
  }
}

// The negative inner radius switches off the hole test. With 0, a pixel centred exactly on (cx,
// cy) would be left out.
void Canvas::FillDisc(double cx, double cy, double radius, Rgba c) { Ring(cx, cy, -1, radius, c); }

void Canvas::Ring(double cx, double cy, double inner, double outer, Rgba c) {
  const int x0 = static_cast<int>(std::floor(cx - outer - 1)), x1 = static_cast<int>(std::ceil(cx + outer + 1));
  const int y0 = static_cast<int>(std::floor(cy - outer - 1)), y1 = static_cast<int>(std::ceil(cy + outer + 1));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      // Measured from the pixel's centre, so a disc of radius 1 around a whole-number point covers
      // a 2x2 block.
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d2 = dx * dx + dy * dy;
      // The inner edge is exclusive and the outer one inclusive, so two rings that share a radius
      // neither overlap nor leave a gap.
      if (d2 <= outer * outer && (inner < 0 || d2 > inner * inner)) Set(x, y, c);
    }
}

void Canvas::BevelBox(int x, int y, int w, int h, const Ramp& ramp, bool outline, int depth) {
  int o = 0;
  if (outline) {
    FrameRect(x, y, w, h, kInk);
    o = 1;
  }
  FillRect(x + o, y + o, w - 2 * o, h - 2 * o, ramp[2]);
  // Each pass draws one ring further in: the outermost uses the ramp's extremes, 4 and 0, deeper
  // ones the milder 3 and 1.
  for (int d = 0; d < depth; ++d) {
    const int l = x + o + d, t = y + o + d, r = x + w - 1 - o - d, b = y + h - 1 - o - d;
    HLine(l, r, t, ramp[d == 0 ? 4 : 3]);
    VLine(l, t, b, ramp[d == 0 ? 4 : 3]);
    HLine(l, r, b, ramp[d == 0 ? 0 : 1]);
    VLine(r, t, b, ramp[d == 0 ? 0 : 1]);
    // The two corners where light meets shade get the body colour. This has to follow the lines,
    // which have just painted over them.
    Set(r, t, ramp[2]);
    Set(l, b, ramp[2]);
  }
}

void Canvas::SunkenBox(int x, int y, int w, int h, const Ramp& ramp) {
  FrameRect(x, y, w, h, kInk);
  FillRect(x + 1, y + 1, w - 2, h - 2, ramp[3]);
  HLine(x + 1, x + w - 2, y + 1, ramp[0]);
  VLine(x + 1, y + 1, y + h - 2, ramp[0]);
  // The lit edges start one pixel later than the dark ones, so the corners they share stay dark.
  HLine(x + 2, x + w - 2, y + h - 2, ramp[4]);
  VLine(x + w - 2, y + 2, y + h - 2, ramp[4]);
}

void Canvas::ShadedBall(double cx, double cy, double radius, const Ramp& ramp, bool dither) {
  const int x0 = static_cast<int>(std::floor(cx - radius)), x1 = static_cast<int>(std::ceil(cx + radius));
  const int y0 = static_cast<int>(std::floor(cy - radius)), y1 = static_cast<int>(std::ceil(cy + radius));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const double nx = (x + 0.5 - cx) / radius, ny = (y + 0.5 - cy) / radius, d2 = nx * nx + ny * ny;
      // Outside the unit circle there is no surface, and the square root below would get a
      // negative number.
      if (d2 > 1.0) continue;
      const double nz = std::sqrt(1.0 - d2);
      const double lambert = std::max(0.0, nx * kLightX + ny * kLightY + nz * kLightZ);
      // Reflected light from below-right keeps the dark side from going flat.
      const double rim = std::max(0.0, nx * 0.6 + ny * 0.7) * 0.25;
      // Diffuse light reaches only shades 0 to 3; ramp[4] and paper are kept for the highlight. A
      // level of 2.3 with dithering gives shade 3 on 5 of 16 pixels and shade 2 on the rest.
      const double level = std::clamp(0.15 + lambert * 0.95 + rim, 0.0, 1.0) * 3.0;
      int shade = static_cast<int>(level);
      if (level - shade > (dither ? Bayer(x, y) : 0.5)) ++shade;
      Rgba c = ramp[shade];
      const double spec = std::pow(std::max(0.0, nx * kLightX + ny * kLightY + nz * kLightZ), 24.0);
      if (spec > 0.55) c = kPaper;
      else if (spec > 0.25 && (!dither || Bayer(x, y) < 0.5)) c = ramp[4];
      Set(x, y, c);
    }
}

void Canvas::DitherGradient(int x, int y, int w, int h, Rgba top, Rgba bottom) {
  // Eight flat bands, dithered into each other: stays pixel-clean instead of a smooth blur.
  const int bands = 8;
  for (int j = 0; j < h; ++j) {
    // Runs from 0 on the first row to 8 on the last, which is therefore purely the bottom colour.
    // A single row would divide by zero, so it takes the top colour.
    const double t = h > 1 ? static_cast<double>(j) / (h - 1) * bands : 0;
    for (int i = 0; i < w; ++i) {
      int band = static_cast<int>(t);
      // The threshold depends on canvas position, not on the rectangle, so gradients drawn next to
      // each other share one dither pattern. At t = 0.5 half the pixels move on to band 1.
      if (t - band > Bayer(x + i, y + j)) ++band;
      Set(x + i, y + j, Mix(top, bottom, std::min(band, bands) / static_cast<double>(bands)));
    }
  }
}

void Canvas::Outline(Rgba ink, int x, int y, int w, int h) {
  if (w < 0) w = width_;
  if (h < 0) h = height_;
  // Ink is collected first and painted afterwards; painted at once, it would count as solid and
  // spread across the transparent area.
  std::vector<std::pair<int, int>> marks;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) {
      if (Get(i, j).a != 0) continue;
      auto solid = [&](int a, int b) {
        // Neighbours outside the given region count as empty, so a picture next to it on the same
        // canvas draws no ink into it.
        return a >= x && b >= y && a < x + w && b < y + h && Get(a, b).a != 0;
      };
      if (solid(i - 1, j) || solid(i + 1, j) || solid(i, j - 1) || solid(i, j + 1)) marks.emplace_back(i, j);
    }
  for (auto [i, j] : marks) Set(i, j, ink);
}

void Canvas::Blit(const Canvas& src, int x, int y) {
  for (int j = 0; j < src.height_; ++j)
    for (int i = 0; i < src.width_; ++i) {
      const Rgba c = src.pixels_[src.Index(i, j)];
      if (c.a == 255) Set(x + i, y + j, c);
      else if (c.a) Blend(x + i, y + j, c);
    }
}

void Canvas::HardenAlpha(int threshold) {
  for (auto& p : pixels_) {
    if (p.a >= threshold) p.a = 255;
    else p = kClear;
  }
}

Canvas Canvas::Crop(int x, int y, int w, int h) const {
  Canvas out(w, h);
  // Parts of the region beyond the canvas read as clear, so the result has the requested size
  // regardless.
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) out.Set(i, j, Get(x + i, y + j));
  return out;
}

// ---- Text ---------------------------------------------------------------------------------------

namespace {
std::string g_fontPath;
std::map<int, TTF_Font*> g_fonts;

TTF_Font* Font(int size) {
  auto it = g_fonts.find(size);
  if (it != g_fonts.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(g_fontPath.c_str(), size);
  if (f) TTF_SetFontHinting(f, TTF_HINTING_NORMAL);
  // A failed open is stored too, as null, so that size is not tried again until QuitText empties
  // the cache.
  g_fonts[size] = f;
  return f;
}
}  // namespace

bool InitText() {
  if (TTF_Init() != 0) return false;
  char path[1024];
  if (!FindGothicFontFile(path, sizeof path)) return false;
  g_fontPath = path;
  // Opening one size proves that the file found is a usable font.
  return Font(16) != nullptr;
}

void QuitText() {
  // Fonts must be closed while the library is still running. Clearing the map keeps closed
  // pointers from being handed out after a later InitText.
  for (auto& [size, f] : g_fonts)
    if (f) TTF_CloseFont(f);
  g_fonts.clear();
  TTF_Quit();
}

Canvas RenderText(const std::string& utf8, int pixelSize, Rgba colour, bool crisp) {
  TTF_Font* f = Font(pixelSize);
  // Failure and empty text give one transparent pixel, so callers can blit the result without a
  // check.
  if (!f || utf8.empty()) return Canvas(1, 1);
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s = crisp ? TTF_RenderUTF8_Solid(f, utf8.c_str(), white) : TTF_RenderUTF8_Blended(f, utf8.c_str(), white);
  if (!s) return Canvas(1, 1);
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  Canvas out(rgba->w, rgba->h);
  for (int y = 0; y < rgba->h; ++y) {
    // Rows are stepped by pitch, since a surface may pad them beyond four bytes per pixel.
    const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
    for (int x = 0; x < rgba->w; ++x) {
      std::uint8_t a = row[x * 4 + 3];
      // A one-bit render marks glyph pixels by colour index, not alpha.
      if (crisp) a = row[x * 4] > 127 ? 255 : 0;
      if (a) out.Set(x, y, Rgba{colour.r, colour.g, colour.b, static_cast<std::uint8_t>(a * colour.a / 255)});
    }
  }
  SDL_FreeSurface(rgba);
  return out;
}

int DrawText(Canvas& target, int x, int y, const std::string& utf8, int pixelSize, Rgba colour, bool crisp) {
  // Text that cannot be rendered still yields the one-pixel canvas, so the returned width is then
  // 1.
  Canvas t = RenderText(utf8, pixelSize, colour, crisp);
  target.Blit(t, x, y);
  return t.Width();
}

int TextWidth(const std::string& utf8, int pixelSize) {
  int w = 0, h = 0;
  TTF_Font* f = Font(pixelSize);
  if (!f || TTF_SizeUTF8(f, utf8.c_str(), &w, &h) != 0) return 0;
  return w;
}

void Dilate(Canvas& c, Rgba colour) {
  // Two passes keep growth to one pixel per call. The canvas does not get larger, so callers leave
  // a margin for it.
  std::vector<std::pair<int, int>> marks;
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x) {
      if (c.Get(x, y).a) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) near = c.Get(x + dx, y + dy).a != 0;
      if (near) marks.emplace_back(x, y);
    }
  for (auto [x, y] : marks) c.Set(x, y, colour);
}

namespace {

// Thickens every stroke by `steps` pixels, but never into the last two pixels between separate marks, so that
// the dot of "！" or a voiced mark stays apart from its stroke (the outline then fills that gap with ink).
void Embolden(Canvas& c, int steps) {
  const int w = c.Width(), h = c.Height();
  // Separate marks: 8-connected shapes of the unthickened glyphs, numbered from 1.
  std::vector<int> mark(static_cast<std::size_t>(w) * h, 0);
  const auto at = [w](int x, int y) { return static_cast<std::size_t>(y) * w + x; };
  int marks = 0;
  std::vector<std::pair<int, int>> stack;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!c.Get(x, y).a || mark[at(x, y)]) continue;
      // Marked when pushed, not when popped, so that no pixel enters the stack twice.
      mark[at(x, y)] = ++marks;
      stack.emplace_back(x, y);
      while (!stack.empty()) {
        const auto [px, py] = stack.back();
        stack.pop_back();
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = px + dx, ny = py + dy;
            if (!c.Inside(nx, ny) || !c.Get(nx, ny).a || mark[at(nx, ny)]) continue;
            mark[at(nx, ny)] = marks;
            stack.emplace_back(nx, ny);
          }
      }
    }
  for (int step = 0; step < steps; ++step) {
    // Growth is decided for the whole canvas before any is applied, so a step adds one pixel on
    // every side whatever the scan direction.
    std::vector<std::pair<std::size_t, int>> grown;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (mark[at(x, y)]) continue;
        // Grows when it touches a mark and no other mark lies within two pixels.
        int owner = 0;
        bool touches = false, crowded = false;
        // Looks two pixels out but grows only from direct neighbours. Two upright strokes four
        // pixels apart come to two apart after one step, then stop, as each empty pixel between
        // them now sees both marks.
        for (int dy = -2; dy <= 2; ++dy)
          for (int dx = -2; dx <= 2; ++dx) {
            if (!c.Inside(x + dx, y + dy)) continue;
            const int m = mark[at(x + dx, y + dy)];
            if (m == 0) continue;
            if (owner == 0) owner = m;
            crowded |= m != owner;
            touches |= std::abs(dx) <= 1 && std::abs(dy) <= 1;
          }
        if (touches && !crowded) grown.emplace_back(at(x, y), owner);
      }
    for (auto [i, m] : grown) {
      // The new pixel joins its owner, so the next step grows from it and still keeps clear of
      // other marks.
      mark[i] = m;
      c.Set(static_cast<int>(i % w), static_cast<int>(i / w), kPaper);
    }
  }
}

}  // namespace

Canvas Lettering(const std::string& utf8, int pixelSize, const Ramp& ramp, int outline, int shadow, int bold, int rim,
                 Rgba rimColour) {
  Canvas raw = RenderText(utf8, pixelSize, kPaper, false);
  // The steps below treat any alpha as ink, so without this the faint smoothed fringe would count
  // as full stroke.
  raw.HardenAlpha(110);
  // A rim costs one pixel more than its width, for the ink line that closes it.
  const int grow = bold + outline + (rim > 0 ? rim + 1 : 0);
  // Room for all growth and the shadow, since neither enlarges the canvas. With bold 2, outline 2,
  // shadow 3 and no rim the margin is 8.
  const int pad = grow + shadow + 1;
  Canvas glyphs(raw.Width() + 2 * pad, raw.Height() + 2 * pad);
  glyphs.Blit(raw, pad, pad);
  Embolden(glyphs, bold);
  // Find the inked rows so that the light ramp spans the letters, not the font's line box.
  int top = glyphs.Height(), bottom = 0;
  for (int y = 0; y < glyphs.Height(); ++y)
    for (int x = 0; x < glyphs.Width(); ++x)
      if (glyphs.Get(x, y).a) { top = std::min(top, y); bottom = std::max(bottom, y); }
  // At least 1, which covers a single inked row and also text without ink, where bottom stays
  // below top.
  const double span = std::max(1, bottom - top);
  Canvas body(glyphs.Width(), glyphs.Height());
  for (int y = 0; y < glyphs.Height(); ++y)
    for (int x = 0; x < glyphs.Width(); ++x) {
      if (!glyphs.Get(x, y).a) continue;
      const double t = (y - top) / span;  // 0 at the top (lit) .. 1 at the bottom
      // Falls to 1.1 at the bottom, so the fill never uses ramp[0], which is left to the bevel.
      // Halfway down the level is 2.7: shade 3 on 11 of 16 pixels, shade 2 on the others.
      const double level = 4.3 - t * 3.2;
      int shade = static_cast<int>(level);
      if (level - shade > Bayer(x, y)) ++shade;
      Rgba c = ramp[shade];
      // Inner bevel: edges facing the top left catch the light, edges facing the bottom right fall in shade.
      if (!glyphs.Get(x - 1, y - 1).a || !glyphs.Get(x, y - 1).a || !glyphs.Get(x - 1, y).a) c = ramp[4];
      else if (!glyphs.Get(x + 1, y + 1).a || !glyphs.Get(x, y + 1).a || !glyphs.Get(x + 1, y).a) c = ramp[0];
      // Shading goes to a second canvas because the bevel tests need the bare glyph shapes. The
      // lit edge is tested first, so a stroke one pixel wide is all ramp[4].
      body.Set(x, y, c);
    }
  for (int i = 0; i < outline; ++i) Dilate(body, kInk);
  if (rim > 0) {
    for (int i = 0; i < rim; ++i) Dilate(body, rimColour);
    Dilate(body, kInk);
  }
  // The shadow: the whole shape again, shifted towards the bottom right, in ink.
  Canvas out(body.Width(), body.Height());
  for (int j = 0; j < body.Height(); ++j)
    for (int i = 0; i < body.Width(); ++i) {
      if (!body.Get(i, j).a) continue;
      // Every offset up to the full distance is filled, which makes a solid slanted edge instead
      // of a detached copy.
      for (int s = 1; s <= shadow; ++s) out.Set(i + s, j + s, kInk);
    }
  // Drawn last, so the letters cover the shadow that falls on them.
  out.Blit(body, 0, 0);
  // Trim the empty margin so callers can centre the lettering by its size.
  int x0 = out.Width(), y0 = out.Height(), x1 = -1, y1 = -1;
  for (int y = 0; y < out.Height(); ++y)
    for (int x = 0; x < out.Width(); ++x)
      if (out.Get(x, y).a) { x0 = std::min(x0, x); y0 = std::min(y0, y); x1 = std::max(x1, x); y1 = std::max(y1, y); }
  // Nothing was inked, so there are no bounds to crop to and the blank canvas goes back as it is.
  if (x1 < 0) return out;
  return out.Crop(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

}  // namespace art
