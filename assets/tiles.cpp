// The tile sheet: one look per tile family so that a player tells them apart at a glance.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "assets/pictures.h"

namespace art {
namespace {

constexpr int S = kTileSize;

// Plain blocks: smooth glossy bricks.
void PlainBlock(Canvas& c, const Ramp& r) {
  c.BevelBox(0, 0, S, S, r, true, 2);
  // A soft band across the face gives the brick some roundness.
  for (int y = 13; y < 22; ++y)
    for (int x = 3; x < 22; ++x)
      if (Bayer(x, y) < (y - 12) / 12.0) c.Set(x, y, r[1]);
  c.HLine(4, 8, 4, kPaper);
  c.HLine(4, 5, 5, kPaper);
  c.Set(4, 6, r[4]);
  c.Set(0, 0, kClear); c.Set(S - 1, 0, kClear); c.Set(0, S - 1, kClear); c.Set(S - 1, S - 1, kClear);
}

Ramp MetalTint(const Ramp& hue, double amount) {
  Ramp out{};
  for (int i = 0; i < 5; ++i) out.c[i] = Mix(kSteel[i], hue[i], amount);
  return out;
}

// Solid blocks: riveted metal plates with a thick frame; nothing about them looks breakable.
void SolidBlock(Canvas& c, const Ramp& r) {
  c.BevelBox(0, 0, S, S, r, true, 3);
  c.FrameRect(4, 4, S - 8, S - 8, r[0]);
  c.HLine(5, S - 5, S - 5, r[4]);
  c.VLine(S - 5, 5, S - 5, r[4]);
  // Brushed face: diagonal grain.
  for (int y = 5; y < S - 5; ++y)
    for (int x = 5; x < S - 5; ++x)
      c.Set(x, y, ((x + y) % 5 == 0) ? r[3] : r[2]);
  // Rivets in the four corners of the frame, lit from the top left.
  const int spots[4][2] = {{2, 2}, {S - 4, 2}, {2, S - 4}, {S - 4, S - 4}};
  for (auto& s : spots) {
    c.Set(s[0], s[1], kPaper);
    c.Set(s[0] + 1, s[1], r[3]);
    c.Set(s[0], s[1] + 1, r[3]);
    c.Set(s[0] + 1, s[1] + 1, r[0]);
  }
  c.Set(0, 0, kClear); c.Set(S - 1, 0, kClear); c.Set(0, S - 1, kClear); c.Set(S - 1, S - 1, kClear);
}

// Hard blocks: mortared stone that cracks further with every hit (stage 0 whole .. 3 badly cracked).
void HardBlock(Canvas& c, int damage) {
  const Ramp& r = kBrown;
  c.BevelBox(0, 0, S, S, r, true, 2);
  // Four stones with mortar between them.
  c.HLine(3, S - 4, 12, r[0]);
  c.HLine(3, S - 4, 13, r[3]);
  c.VLine(12, 3, 11, r[0]);
  c.VLine(13, 3, 11, r[3]);
  c.VLine(7, 14, S - 4, r[0]);
  c.VLine(8, 14, S - 4, r[3]);
  c.VLine(17, 14, S - 4, r[0]);
  c.VLine(18, 14, S - 4, r[3]);
  // Speckles of grit.
  for (int y = 3; y < S - 3; ++y)
    for (int x = 3; x < S - 3; ++x)
      if (((x * 7 + y * 13) % 17) == 0 && c.Get(x, y) == r[2]) c.Set(x, y, r[1]);
  // Cracks: each is a polyline; a light pixel under-right of each crack pixel makes it read as cut.
  struct Crack { int n; int p[6][2]; };
  static const Crack cracks[] = {
      {4, {{12, 1}, {10, 5}, {11, 8}, {8, 11}}},
      {5, {{23, 9}, {19, 11}, {17, 15}, {14, 17}, {13, 21}}},
      {5, {{1, 16}, {5, 15}, {8, 18}, {6, 21}, {7, 23}}},
      {4, {{22, 22}, {19, 19}, {16, 20}, {15, 16}}},
      {4, {{2, 3}, {5, 6}, {4, 9}, {6, 12}}},
  };
  const int count = damage == 0 ? 0 : (damage == 1 ? 1 : (damage == 2 ? 3 : 5));
  for (int k = 0; k < count; ++k) {
    const Crack& cr = cracks[k];
    for (int i = 0; i + 1 < cr.n; ++i) {
      Canvas line(S, S);
      line.Line(cr.p[i][0], cr.p[i][1], cr.p[i + 1][0], cr.p[i + 1][1], kInk);
      for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x)
          if (line.Get(x, y).a) {
            if (!line.Get(x + 1, y + 1).a && c.Get(x + 1, y + 1).a) c.Set(x + 1, y + 1, r[4]);
          }
      c.Blit(line, 0, 0);
    }
  }
  if (damage >= 3) {
    // A chipped-off corner.
    for (int y = 0; y < 6; ++y)
      for (int x = S - 6 + y; x < S; ++x) c.Set(x, y, kClear);
    c.Line(S - 6, 0, S - 1, 5, kInk);
    c.Line(S - 7, 1, S - 2, 6, r[0]);
  }
  c.Set(0, 0, kClear); c.Set(S - 1, 0, kClear); c.Set(0, S - 1, kClear); c.Set(S - 1, S - 1, kClear);
}

// Turn tiles: a dark pad with a bright arrow; direction 0 up, 1 down, 2 left, 3 right.
void TurnTile(Canvas& c, int direction) {
  c.FillRect(1, 1, S - 2, S - 2, kNight[3]);
  c.FrameRect(0, 0, S, S, kInk);
  c.FrameRect(1, 1, S - 2, S - 2, kTeal[2]);
  c.HLine(1, S - 2, 1, kTeal[4]);
  c.VLine(1, 1, S - 2, kTeal[4]);
  c.Set(0, 0, kClear); c.Set(S - 1, 0, kClear); c.Set(0, S - 1, kClear); c.Set(S - 1, S - 1, kClear);
  Canvas up(S, S);
  for (int y = 4; y <= 12; ++y) {
    const int half = y - 4;
    for (int x = 12 - half; x <= 12 + half; ++x) up.Set(x, y, kYellow[y < 8 ? 4 : 3]);
  }
  for (int y = 13; y <= 20; ++y)
    for (int x = 9; x <= 15; ++x) up.Set(x, y, kYellow[y < 16 ? 3 : 2]);
  // Light from the top left: the left flank is lit, the right flank in shade.
  for (int y = 4; y <= 20; ++y)
    for (int x = 0; x < S; ++x)
      if (up.Get(x, y).a && !up.Get(x + 1, y).a) up.Set(x, y, kYellow[1]);
  up.Outline(kInk);
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      int sx = x, sy = y;
      if (direction == 1) sy = S - 1 - y;
      if (direction == 2) { sx = y; sy = x; }
      if (direction == 3) { sx = y; sy = S - 1 - x; }
      const Rgba p = up.Get(sx, sy);
      if (p.a) c.Set(x, y, p);
    }
}

// The split tile: a pink diamond holding two small balls.
void SplitTile(Canvas& c) {
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      const int d = std::abs(x - 12) + std::abs(y - 12);
      if (d > 11) continue;
      const int lit = (x + y < 22) ? ((x + y < 17) ? 4 : 3) : ((x + y < 27) ? 2 : 1);
      c.Set(x, y, d > 9 ? kPink[lit] : kPink[std::max(1, lit - 1)]);
    }
  c.Outline(kInk);
  Canvas balls(S, S);
  balls.ShadedBall(8.5, 12.5, 3.2, kCream);
  balls.ShadedBall(16.5, 12.5, 3.2, kCream);
  balls.Outline(kInk);
  c.Blit(balls, 0, 0);
  c.Set(12, 6, kPaper); c.Set(12, 7, kPaper); c.Set(12, 17, kPink[0]); c.Set(12, 18, kPink[0]);
}

// The spawner: a round portal that keeps releasing balls.
void SpawnerTile(Canvas& c) {
  c.FillDisc(12.5, 12.5, 11.6, kTeal[1]);
  c.Ring(12.5, 12.5, 8.2, 11.6, kTeal[3]);
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      const double dx = x + 0.5 - 12.5, dy = y + 0.5 - 12.5, d2 = dx * dx + dy * dy;
      if (d2 > 8.2 * 8.2 && d2 <= 11.6 * 11.6) {
        const double lit = -(dx + dy) / std::sqrt(d2);
        c.Set(x, y, lit > 0.5 ? kTeal[4] : (lit < -0.5 ? kTeal[2] : kTeal[3]));
      }
    }
  c.FillDisc(12.5, 12.5, 7.2, kNight[1]);
  c.Ring(12.5, 12.5, 4.6, 5.6, kPurple[2]);
  // Four swirl marks turning inwards.
  c.Set(12, 7, kPurple[4]); c.Set(13, 7, kPurple[3]);
  c.Set(17, 12, kPurple[4]); c.Set(17, 13, kPurple[3]);
  c.Set(12, 17, kPurple[3]); c.Set(11, 17, kPurple[2]);
  c.Set(7, 12, kPurple[3]); c.Set(7, 11, kPurple[4]);
  Canvas ball(S, S);
  ball.ShadedBall(12.5, 12.5, 3.0, kCream);
  c.Blit(ball, 0, 0);
  c.Outline(kInk);
}

// Targets: a bullseye in one of seven colours.
void TargetTile(Canvas& c, const Ramp& r) {
  const double cx = 12.5, cy = 12.5, radius = 11.6;
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d = std::sqrt(dx * dx + dy * dy);
      if (d > radius) continue;
      const int ring = static_cast<int>((radius - d) / (radius / 5.0));
      const bool coloured = ring % 2 == 0;
      // A shallow dome lit from the top left.
      const double lit = -(dx * 0.7 + dy * 0.8) / radius;
      double level = 2.0 + lit * 1.6;
      int shade = static_cast<int>(std::floor(level));
      if (level - shade > Bayer(x, y)) ++shade;
      c.Set(x, y, coloured ? r[shade] : kCream[std::clamp(shade + 1, 1, 4)]);
    }
  c.Set(10, 10, kPaper);
  c.Outline(kInk);
}

// The bomb: a dark ball with a lit fuse.
void BombTile(Canvas& c) {
  Ramp body{{Opaque(40, 38, 64), Opaque(66, 68, 104), Opaque(98, 104, 146), Opaque(146, 156, 196), Opaque(214, 220, 244)}};
  c.ShadedBall(11.5, 14.0, 9.0, body, false);
  c.FillRect(14, 4, 5, 3, kSteel[2]);
  c.HLine(14, 18, 4, kSteel[4]);
  c.VLine(18, 5, 6, kSteel[0]);
  c.Outline(kInk);
  // Fuse and spark stay outside the outline pass so the spark can glow on the cell edge.
  c.Set(17, 2, kBrown[3]);
  c.Set(18, 2, kBrown[2]);
  c.Set(19, 1, kBrown[3]);
  const int sx = 21, sy = 2;
  c.Set(sx, sy, kPaper);
  for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) c.Set(sx + dx, sy + dy, kYellow[3]);
  for (auto [dx, dy] : {std::pair{-1, -1}, {1, 1}, {1, -1}, {-1, 1}}) c.Set(sx + dx, sy + dy, kOrange[2]);
  c.Set(sx + 2, sy, kOrange[3]);
  c.Set(sx, sy + 2, kRed[3]);
  c.Set(sx + 2, sy + 2, kRed[2]);
}

// The editor's picture of a hidden block: a ghost outline with a question mark.
void HiddenBlockMark(Canvas& c) {
  for (int i = 1; i < S - 1; ++i) {
    const bool on = (i / 3) % 2 == 0;
    if (!on) continue;
    c.Set(i, 1, kSky[4]);
    c.Set(i, S - 2, kSky[3]);
    c.Set(1, i, kSky[4]);
    c.Set(S - 2, i, kSky[3]);
  }
  static const char* q[] = {
      ".#####.",
      "##...##",
      ".....##",
      "....##.",
      "...##..",
      "...##..",
      ".......",
      "...##..",
      "...##..",
  };
  Canvas mark(S, S);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 7; ++x)
      if (q[y][x] == '#') mark.Set(9 + x, 8 + y, y < 4 ? kPaper : kSky[4]);
  mark.Outline(kInk);
  c.Outline(kInk);
  c.Blit(mark, 0, 0);
}

const Ramp* PlainRamp(int code) {
  switch (code) {
    case 0: return &kRed;
    case 1: return &kOrange;
    case 2: return &kYellow;
    case 3: return &kGreen;
    case 4: return &kTeal;
    case 5: return &kBlue;
    case 6: return &kPurple;
    case 9: return &kPink;
    case 10: return &kLime;
    case 11: return &kSky;
    case 12: return &kCream;
    case 28: return &kStone;
    case 29: return &kSteel;
    default: return nullptr;
  }
}

}  // namespace

Canvas MakeTile(int code) {
  Canvas c(S, S);
  static const Ramp* solid[7] = {&kSteel, &kBlue, &kBrown, &kYellow, &kTeal, &kRed, &kPurple};
  static const Ramp* target[7] = {&kRed, &kOrange, &kYellow, &kGreen, &kSky, &kBlue, &kPurple};
  if (const Ramp* r = PlainRamp(code)) PlainBlock(c, *r);
  else if (code == 7) SplitTile(c);
  else if (code == 8) SpawnerTile(c);
  else if (code >= 13 && code <= 19) SolidBlock(c, MetalTint(*solid[code - 13], code == 13 ? 0.0 : 0.4));
  else if (code >= 20 && code <= 23) TurnTile(c, code - 20);
  else if (code >= 24 && code <= 27) HardBlock(c, code - 24);
  else if (code >= 30 && code <= 36) TargetTile(c, *target[code - 30]);
  else if (code == 37) BombTile(c);
  else if (code == 38) HiddenBlockMark(c);
  return c;
}

Canvas MakeTileSheet() {
  Canvas sheet(10 * S, 10 * S);
  for (int k = 0; k <= 38; ++k) sheet.Blit(MakeTile(k), (k % 10) * S, (k / 10) * S);
  return sheet;
}

}  // namespace art
