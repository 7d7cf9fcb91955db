// Program icons: a ball over a paddle under a row of tiles (game), a tile grid with a pencil (editor).
#include "assets/icons.h"

#include <algorithm>
#include <cmath>

namespace {

// Colours of the shared palette, as 0..1 floats with alpha.
struct Col { double r, g, b, a; };
constexpr Col C(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0, 1.0}; }

constexpr Col kInk = C(14, 12, 28);
constexpr Col kPaper = C(252, 250, 242);

Col Over(Col dst, Col src) {
  const double a = src.a + dst.a * (1 - src.a);
  if (a <= 0) return {0, 0, 0, 0};
  auto ch = [&](double s, double d) { return (s * src.a + d * dst.a * (1 - src.a)) / a; };
  return {ch(src.r, dst.r), ch(src.g, dst.g), ch(src.b, dst.b), a};
}

Col Lerp(Col a, Col b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Signed distance to a rounded box centred at (cx, cy) with half sizes (hx, hy) and corner radius r.
double RoundBox(double x, double y, double cx, double cy, double hx, double hy, double r) {
  const double qx = std::abs(x - cx) - hx + r, qy = std::abs(y - cy) - hy + r;
  const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - r;
}

// A block lit from the top left: light on the upper-left rim, dark on the lower-right.
Col Block(Col dst, double x, double y, double cx, double cy, double h, Col base, Col light, Col dark, double edge) {
  const double d = RoundBox(x, y, cx, cy, h, h, h * 0.18);
  if (d > 0) return dst;
  if (d > -edge) return Over(dst, kInk);
  Col c = base;
  if (d > -edge - h * 0.22) c = ((x - cx) + (y - cy) < 0) ? light : dark;
  return Over(dst, c);
}

// A sphere lit from the top left.
Col Ball(Col dst, double x, double y, double cx, double cy, double r, Col lit, Col mid, Col shade, double edge) {
  const double dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
  if (d > r) return dst;
  if (d > r - edge) return Over(dst, kInk);
  const double nx = dx / r, ny = dy / r, nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
  const double l = std::max(0.0, -0.55 * nx - 0.62 * ny + 0.56 * nz);
  Col c = l > 0.5 ? Lerp(mid, lit, (l - 0.5) * 2) : Lerp(shade, mid, l * 2);
  const double spec = std::pow(l, 20);
  c = Lerp(c, kPaper, spec);
  return Over(dst, c);
}

Col Background(double x, double y, Col top, Col bottom, double edge) {
  const double d = RoundBox(x, y, 0.5, 0.5, 0.47, 0.47, 0.16);
  if (d > 0) return {0, 0, 0, 0};
  if (d > -edge) return kInk;
  Col c = Lerp(top, bottom, y);
  if (d > -edge * 2.5 && (x + y) < 1.0) c = Lerp(c, kPaper, 0.25);
  return c;
}

Col GamePixel(double x, double y, double edge, double inner, bool small) {
  Col c = Background(x, y, C(46, 54, 102), C(18, 22, 50), edge);
  if (c.a == 0) return c;
  // Three tiles across the top.
  const Col tiles[3][3] = {{C(222, 62, 62), C(255, 190, 170), C(96, 20, 40)},
                           {C(242, 206, 50), C(255, 250, 200), C(114, 86, 18)},
                           {C(72, 174, 76), C(206, 244, 176), C(20, 70, 42)}};
  // Small icons drop the detail that would turn to mud and make the shapes bigger.
  const double th = small ? 0.12 : 0.1, ty0 = small ? 0.24 : 0.25;
  for (int i = 0; i < 3; ++i)
    c = Block(c, x, y, (small ? 0.235 : 0.26) + i * (small ? 0.265 : 0.24), ty0, th, tiles[i][0], tiles[i][1], tiles[i][2], inner);
  // The ball, with a short trail from the paddle.
  for (int k = 1; k <= (small ? 0 : 3); ++k) {
    const double tx = 0.54 - k * 0.045, ty = 0.56 + k * 0.055;
    const double d = std::hypot(x - tx, y - ty);
    if (d < 0.05 - k * 0.01) c = Lerp(c, C(150, 220, 250), 0.5 - k * 0.12);
  }
  c = Ball(c, x, y, 0.56, small ? 0.54 : 0.52, small ? 0.15 : 0.12, kPaper, C(212, 220, 234), C(118, 128, 150), inner);
  // The paddle: sky-blue body, orange end caps.
  const double pd = RoundBox(x, y, 0.5, 0.8, 0.32, small ? 0.08 : 0.065, small ? 0.08 : 0.065);
  if (pd <= 0) {
    if (pd > -inner) c = kInk;
    else {
      const bool cap = std::abs(x - 0.5) > 0.2;
      const Col lit = cap ? C(252, 186, 90) : C(150, 220, 250), base = cap ? C(238, 138, 46) : C(80, 184, 236),
                dark = cap ? C(188, 86, 30) : C(40, 128, 186);
      c = y < 0.775 ? lit : (y < 0.83 ? base : dark);
    }
  }
  return c;
}

Col EditorPixel(double x, double y, double edge, double inner, bool small) {
  Col c = Background(x, y, C(40, 166, 162), C(14, 66, 74), edge);
  if (c.a == 0) return c;
  // A 3 x 3 grid of cells: some painted with tiles, some empty.
  const int painted[3][3] = {{1, 0, 2}, {0, 3, 0}, {4, 0, 0}};
  const Col fills[5][3] = {{},
                           {C(222, 62, 62), C(255, 190, 170), C(96, 20, 40)},
                           {C(62, 118, 224), C(192, 220, 255), C(26, 36, 100)},
                           {C(242, 206, 50), C(255, 250, 200), C(114, 86, 18)},
                           {C(142, 78, 204), C(230, 198, 255), C(54, 26, 92)}};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      const double cx = 0.24 + col * 0.23, cy = 0.24 + row * 0.23;
      const int p = painted[row][col];
      if (p) c = Block(c, x, y, cx, cy, small ? 0.11 : 0.1, fills[p][0], fills[p][1], fills[p][2], inner);
      else if (!small && RoundBox(x, y, cx, cy, 0.1, 0.1, 0.02) <= 0 && RoundBox(x, y, cx, cy, 0.1, 0.1, 0.02) > -edge)
        c = Lerp(c, C(190, 244, 230), 0.55);
    }
  // A pencil laid diagonally from the lower right towards the grid.
  const double ux = (x - y) * 0.7071, uy = (x + y) * 0.7071;  // rotate by 45 degrees
  const double along = uy - 1.05, across = ux;                 // along the pencil axis
  const double half = small ? 0.09 : 0.075;
  if (std::abs(across) < half && along > -0.33 && along < 0.23) {
    Col p;
    if (std::abs(across) > half - inner) p = kInk;
    else if (along < -0.22) {
      // The sharpened tip: wood narrowing to graphite.
      const double w = half * (along + 0.33) / 0.11;
      if (std::abs(across) > w) return c;
      p = along < -0.29 ? kInk : C(234, 206, 162);
    } else if (along > 0.15) p = C(246, 146, 198);   // eraser
    else if (along > 0.11) p = C(166, 176, 192);     // ferrule
    else p = across < -0.02 ? C(252, 234, 114) : (across < 0.03 ? C(242, 206, 50) : C(190, 150, 26));
    c = Over(c, p);
  }
  return c;
}

template <typename F>
void Render(std::uint32_t* argb, int size, F pixel) {
  constexpr int kSub = 4;  // 4 x 4 samples per pixel keep small sizes clean
  const double edge = std::max(1.0 / size, 0.018);
  const bool small = size <= 24;
  const double inner = small ? 0.6 / size : edge;  // inner outlines would swallow a tiny icon
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      double r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSub; ++sy)
        for (int sx = 0; sx < kSub; ++sx) {
          const Col c = pixel((px + (sx + 0.5) / kSub) / size, (py + (sy + 0.5) / kSub) / size, edge, inner, small);
          r += c.r * c.a; g += c.g * c.a; b += c.b * c.a; a += c.a;
        }
      auto to8 = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
      const double n = kSub * kSub;
      const std::uint32_t A = to8(a / n);
      const std::uint32_t R = a > 0 ? to8(r / a) : 0, G = a > 0 ? to8(g / a) : 0, B = a > 0 ? to8(b / a) : 0;
      argb[py * size + px] = (A << 24) | (R << 16) | (G << 8) | B;
    }
}

}  // namespace

void DrawGameIcon(std::uint32_t* argb, int size) { Render(argb, size, GamePixel); }

void DrawEditorIcon(std::uint32_t* argb, int size) { Render(argb, size, EditorPixel); }
