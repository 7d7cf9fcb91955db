// Sprites drawn with transparency: paddles and ball, the select balls, the title picture and the end pictures.
#include <algorithm>
#include <cmath>
#include <string>

#include "assets/pictures.h"

namespace art {
namespace {

// Paints shapes pixel by pixel into Canvas objects and returns whole sheets or pictures. Balls,
// paddles, the crown, the ribbon and the sparkles are drawn on scratch canvases, outlined there
// and then blitted, so an outline follows that one shape and not what already lies beneath it.
// Shading picks steps from five-colour ramps, with Bayer dithering between steps on the paddle and
// the emblem. The small ball and paddle painters serve both the paddle sheet and the title
// picture. Later drawing covers earlier drawing, so the order of calls decides what is in front.
constexpr Ramp kPearl{{Opaque(118, 128, 150), Opaque(168, 178, 198), Opaque(212, 220, 234), Opaque(236, 240, 248), kPaper}};

// Needs w above 1, because the column position is divided by w - 1.
void Crown(Canvas& c, int x, int y, int w, int h) {
  Canvas crown(w, h);
  const int base = h * 3 / 5;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const double u = static_cast<double>(i) / (w - 1);
      // Three points: left, middle, right; valleys between them.
      const double peak = std::abs(std::cos(u * 3.14159 * 2.0));
      // The cosine makes top 0 at the points and deepest in the valleys. For h = 26, base is 15
      // and the valleys reach row 13, so the band from base down stays solid.
      const int top = static_cast<int>((1.0 - peak) * base * 0.9);
      if (j >= top) crown.Set(i, j, j < base / 2 ? kYellow[4] : (j < base ? kYellow[3] : kYellow[2]));
    }
  for (double px : {1.5, w / 2.0, w - 1.5}) crown.FillDisc(px, 2.0, 2.0, kYellow[4]);
  crown.HLine(0, w - 1, h - 1, kYellow[0]);
  crown.HLine(0, w - 1, h - 2, kYellow[1]);
  crown.FillDisc(w / 2.0, base + (h - base) / 2.0 - 1, 2.2, kRed[3]);
  crown.FillDisc(w * 0.2, base + (h - base) / 2.0 - 1, 1.6, kBlue[3]);
  crown.FillDisc(w * 0.8, base + (h - base) / 2.0 - 1, 1.6, kBlue[3]);
  crown.Outline(kInk);
  c.Blit(crown, x, y);
}

}  // namespace

void DrawSmallBall(Canvas& c, int x, int y) {
  Canvas b(kBallSize, kBallSize);
  b.ShadedBall(7.5, 7.5, 6.6, kPearl, false);
  b.Outline(kInk);
  b.Set(4, 4, kPaper); b.Set(5, 4, kPaper); b.Set(4, 5, kPaper);
  c.Blit(b, x, y);
}

// Fills the pixels inside a rounded bar, then lays the core line, seams and highlight over them.
// The outermost rows and columns stay empty until the outline pass.
void DrawPaddle(Canvas& c, int x, int y, int width, int height) {
  Canvas p(width, height);
  const double r = (height - 2) / 2.0;  // end-cap radius inside the outline
  const double cy = height / 2.0;
  // A sixth of the width, held between 4 and 9: a width of 64 gives 10, which is cut to 9.
  const int cap = std::max(4, std::min(9, width / 6));
  for (int j = 1; j < height - 1; ++j)
    for (int i = 1; i < width - 1; ++i) {
      // Rounded ends: test against the end circles.
      const double px = i + 0.5, py = j + 0.5;
      const double lx = 1 + r, rx = width - 1 - r;
      // Only pixels beyond an end circle's centre are tested against it, so the straight middle
      // part is never cut.
      if (px < lx && (px - lx) * (px - lx) + (py - cy) * (py - cy) > r * r) continue;
      if (px > rx && (px - rx) * (px - rx) + (py - cy) * (py - cy) > r * r) continue;
      const bool end = i < cap || i >= width - cap;
      const Ramp& ramp = end ? kOrange : kSky;
      const double t = (py - 1) / (height - 2);  // 0 top .. 1 bottom
      double level = 4.4 - t * 4.0;
      int shade = static_cast<int>(level);
      if (level - shade > Bayer(i, j)) ++shade;
      p.Set(i, j, ramp[shade]);
    }
  // A glowing core line and the seams between body and end caps.
  for (int i = cap + 2; i < width - cap - 2; ++i) p.Set(i, height / 2, (i % 4 == 0) ? kPaper : kSky[4]);
  // The seams take the first and last body columns, 9 and 54 for a width of 64. The alpha test
  // keeps them from painting outside the rounded shape.
  for (int j = 1; j < height - 1; ++j) {
    if (p.Get(cap, j).a) p.Set(cap, j, kOrange[0]);
    if (p.Get(width - cap - 1, j).a) p.Set(width - cap - 1, j, kOrange[0]);
  }
  // The white highlight goes on row 1 only where rows 1 and 2 are both filled, so it follows the
  // rounded ends.
  for (int i = 0; i < width; ++i) {
    if (p.Get(i, 2).a) p.Set(i, 1, p.Get(i, 1).a ? kPaper : kClear);
  }
  p.Outline(kInk);
  c.Blit(p, x, y);
}

// Stacks seven paddles, one per cell with its width from kPaddleReach, and puts the ball in the
// eighth cell.
Canvas MakePaddleSheet() {
  Canvas sheet(kPaddleCellWidth, 8 * kPaddleCellHeight);
  for (int i = 0; i < 7; ++i) DrawPaddle(sheet, 0, i * kPaddleCellHeight, kPaddleReach[i], 13);
  DrawSmallBall(sheet, 0, 7 * kPaddleCellHeight);
  return sheet;
}

Canvas MakeBallSheet() {
  Canvas sheet(8 * kSelectBallCell, 8 * kSelectBallCell);
  struct Look { const Ramp* ramp; const char* label; };
  static const Look looks[6] = {{&kGreen, "1"}, {&kSky, "2"}, {&kOrange, "3"}, {&kPurple, "4"}, {&kRed, "5"}, {&kYellow, "L"}};
  for (int s = 0; s < 6; ++s) {
    const Ramp& r = *looks[s].ramp;
    Canvas b(kSelectBallCell, kSelectBallCell);
    const double cx = 47.5, cy = 47.5, radius = 45.5;
    b.ShadedBall(cx, cy, radius, r);
    // Each stage's ball carries its own pattern, shaded with the sphere.
    for (int y = 0; y < 96; ++y)
      for (int x = 0; x < 96; ++x) {
        // The colour is read once, before any change, so a marked pixel moves by one ramp step
        // only and is not matched again after it is repainted. Pixels whose colour is not in the
        // ramp keep it.
        const Rgba p = b.Get(x, y);
        if (!p.a) continue;
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        bool mark = false;
        switch (s) {
          case 0: mark = std::abs(dy + dx * 0.35) > 30 && std::abs(dy + dx * 0.35) < 36; break;  // two leaf bands
          case 1: mark = std::abs(dy - 6 * std::sin(dx / 7.0) - 26) < 3 || std::abs(dy - 6 * std::sin(dx / 7.0) + 28) < 3; break;
          // Dots sit in alternate 8-pixel squares. Offsets up to 1 each way give a squared
          // distance of at most 2, so each dot is 3 by 3 pixels.
          case 2: mark = ((x / 8 + y / 8) % 2 == 0) && ((x % 8) - 4) * ((x % 8) - 4) + ((y % 8) - 4) * ((y % 8) - 4) < 3; break;
          // The remainders scatter specks that look random but come out the same on every run.
          case 3: mark = ((x * 37 + y * 61) % 97 == 0) || ((x * 11 + y * 29) % 89 == 0); break;
          // Adding 300 keeps the value positive, since dx + dy is never below -94; std::fmod would
          // otherwise return negative remainders and break the even spacing of the stripes.
          case 4: mark = std::abs(std::fmod(dx + dy + 300.0, 22.0) - 11) < 2.5; break;
          case 5: mark = std::abs(std::fmod(dx - dy + 300.0, 18.0) - 9) < 1.5; break;
        }
        if (!mark) continue;
        // Shift the shade of the pattern by one step, keeping the sphere's lighting.
        for (int k = 0; k < 5; ++k)
          if (p == r[k]) b.Set(x, y, s == 3 ? kPaper : r[std::max(0, k - 1)]);
      }
    // A label disc facing the light, with the stage number.
    const double lx = 43, ly = 45, lr = 24;
    b.FillDisc(lx, ly, lr + 2, r[0]);
    b.FillDisc(lx, ly, lr, kCream[3]);
    b.Ring(lx, ly, lr - 3, lr, kCream[2]);
    b.FillDisc(lx - 6, ly - 6, 10, kCream[4]);
    Canvas n = Lettering(looks[s].label, 40, r, 1, 1, 2);
    const int nx = static_cast<int>(lx) - n.Width() / 2, ny = static_cast<int>(ly) - n.Height() / 2;
    b.Blit(n, nx, ny);
    // The ball reaches from 2 to 93 on its canvas (47.5 minus and plus 45.5), which leaves a
    // margin of two pixels at the top and left for the two passes.
    b.Outline(kInk);
    b.Outline(kInk);
    // The crown comes after the ball's outlines because it brings its own.
    if (s == 5) Crown(b, 22, 0, 50, 26);
    // The six balls fill columns 2 to 7 of the top row. The 2-pixel shift moves each centre from
    // 47.5 to 49.5 within its cell, and MakeSelectRing relies on that centre.
    sheet.Blit(b, (s + 2) * kSelectBallCell + 2, 2);
  }
  return sheet;
}

Canvas MakeSelectRing() {
  // Centred like the select balls in their cells, just around their outline.
  Canvas ring(kSelectBallCell, kSelectBallCell);
  ring.Ring(49.5, 49.5, 41.5, 48.5, kYellow[2]);
  // The narrower bright ring leaves two pixels of the darker one showing on each side.
  ring.Ring(49.5, 49.5, 43.5, 46.5, kYellow[4]);
  ring.Outline(kInk);
  return ring;
}

Canvas MakeTitlePicture(Wording wording) {
  const int W = 215, H = 215;
  Canvas c(W, H);
  // An emblem disc behind the name.
  const double cx = 107, cy = 110;
  c.FillDisc(cx, cy, 100, kInk);
  c.FillDisc(cx, cy, 98, kSky[1]);
  c.Ring(cx, cy, 93, 98, kSky[3]);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d2 = dx * dx + dy * dy;
      // The night sky stops at 92.5, just inside the ring that starts at 93.
      if (d2 > 92.5 * 92.5) continue;
      const double t = (dy + 92) / 184.0;
      double level = 3.2 - t * 3.0;
      int shade = static_cast<int>(level);
      if (level - shade > Bayer(x, y)) ++shade;
      c.Set(x, y, kNight[shade + 1]);
      if (((x * 53 + y * 97) % 211) == 0) c.Set(x, y, kCream[3]);
    }
  // The ring is lit on its upper left.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d2 = dx * dx + dy * dy;
      if (d2 > 92.5 * 92.5 && d2 <= 98 * 98) {
        // This is the cosine between the pixel's direction and the upper left, from 1 there to -1
        // at the lower right. The radius test above keeps d2 far from zero.
        const double lit = -(dx + dy) / std::sqrt(2 * d2);
        c.Set(x, y, kSky[lit > 0.35 ? 4 : (lit < -0.35 ? 2 : 3)]);
      }
    }
  // A row of tiles, a ball and the paddle: what the game is about.
  static const int row[6] = {0, 1, 2, 3, 5, 6};
  for (int i = 0; i < 6; ++i) c.Blit(MakeTile(row[i]), 33 + i * 25, 138);
  DrawSmallBall(c, 122, 168);
  DrawPaddle(c, 76, 184, 64, 13);
  Canvas top = Lettering(Words(wording, "ヌベラ", "NUBERA"), 62, kYellow, 2, 3, 2);
  c.Blit(top, (W - top.Width()) / 2, 12);
  // A ribbon across the emblem carries the second word.
  Canvas ribbon(W, 48);
  const int ry = 6, rh = 34;
  for (int y = ry; y < ry + rh; ++y)
    for (int x = 14; x < W - 14; ++x) {
      // With rh = 34 the divisor is 33, so the bands from light to dark are 4, 13, 13 and 4 rows
      // high.
      const double t = static_cast<double>(y - ry) / (rh - 1);
      ribbon.Set(x, y, kRed[t < 0.12 ? 4 : (t < 0.5 ? 3 : (t < 0.88 ? 2 : 1))]);
    }
  // Folded tails, one step lower and in shade.
  for (int side = 0; side < 2; ++side)
    for (int y = ry + 8; y < ry + rh + 8; ++y)
      for (int i = 0; i < 16; ++i) {
        const int x = side == 0 ? i : W - 1 - i;
        // The cut is deepest in the middle: at y = 31 the notch is 0 and eight pixels are skipped,
        // while at the top row, y = 14, it is 8 and none are. This gives the tail its V shape.
        const int notch = std::abs(y - (ry + 8 + rh / 2)) / 2;
        if (i < 8 - notch + 0) continue;
        // Only empty pixels are filled, so the tail appears to lie behind the band.
        if (!ribbon.Get(x, y).a) ribbon.Set(x, y, kRed[1]);
      }
  ribbon.Outline(kInk);
  c.Blit(ribbon, 0, 84);
  Canvas bottom = Lettering(Words(wording, "シューター", "SHOOTER"), 32, kCream, 1, 1, 1);
  c.Blit(bottom, (W - bottom.Width()) / 2, 84 + ry + (rh - bottom.Height()) / 2 + 1);
  return c;
}

// One picture holds both endings: the clear lettering is centred in the upper 200 rows and the
// game-over lettering in the lower 200.
Canvas MakeEndPictures(Wording wording) {
  Canvas c(640, 400);
  // Clear: golden lettering with sparkles.
  Canvas clear = Lettering(Words(wording, "クリア！", "CLEAR!"), 124, kYellow, 3, 5, 5, 3, kCream[4]);
  const int cx = (640 - clear.Width()) / 2, cy = (200 - clear.Height()) / 2;
  auto sparkle = [&](int x, int y, int size, const Ramp& r) {
    // The arms span 2 * size + 1 pixels, and the extra two leave a one-pixel margin for the
    // outline. The centre is at size + 1, which the final blit subtracts so that it lands on (x,
    // y).
    Canvas s(2 * size + 3, 2 * size + 3);
    for (int i = -size; i <= size; ++i) {
      const int k = std::abs(i) < size / 2 ? 4 : 3;
      s.Set(size + 1 + i, size + 1, r[k]);
      s.Set(size + 1, size + 1 + i, r[k]);
    }
    for (int i = -size / 2; i <= size / 2; ++i) {
      s.Set(size + 1 + i, size + 2, r[2]);
      s.Set(size + 2, size + 1 + i, r[2]);
    }
    s.FillRect(size, size, 3, 3, r[4]);
    s.Set(size + 1, size + 1, kPaper);
    s.Outline(kInk);
    c.Blit(s, x - size - 1, y - size - 1);
  };
  sparkle(cx - 34, 56, 14, kYellow);
  sparkle(cx - 10, 150, 8, kSky);
  sparkle(cx + clear.Width() + 22, 44, 10, kSky);
  sparkle(cx + clear.Width() + 30, 140, 15, kYellow);
  sparkle(cx + clear.Width() / 2 - 40, 14, 8, kPink);
  // Drawn after the sparkles, so the letters stay in front wherever they meet.
  c.Blit(clear, cx, cy);
  // Game over: cold, heavy lettering.
  Ramp cold{{Opaque(60, 30, 60), Opaque(120, 40, 70), Opaque(200, 64, 78), Opaque(236, 120, 110), Opaque(255, 200, 190)}};
  Canvas over = Lettering(Words(wording, "ゲームオーバー", "GAME OVER"), 78, cold, 2, 5, 4, 3, kCream[2]);
  c.Blit(over, (640 - over.Width()) / 2, 200 + (200 - over.Height()) / 2);
  return c;
}

}  // namespace art
