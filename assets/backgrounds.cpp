// The full-screen backgrounds of the game: title, stage select, name entry and the seven play fields.
#include <algorithm>
#include <cmath>
#include <string>

#include "assets/pictures.h"

namespace art {
namespace {

constexpr int kW = 640, kH = 480;

// A light paper panel with an ink edge and a lit rim, for areas that carry the programs' texts.
void PaperPanel(Canvas& c, int x, int y, int w, int h, const Ramp& accent, int shadow = 3) {
  c.FillRect(x + shadow, y + shadow, w, h, Mix(kInk, kNight[2], 0.5));  // drop shadow to the bottom right
  c.FrameRect(x, y, w, h, kInk);
  c.FillRect(x + 1, y + 1, w - 2, h - 2, kCream[3]);
  c.FrameRect(x + 1, y + 1, w - 2, h - 2, accent[2]);
  c.HLine(x + 2, x + w - 3, y + 2, kCream[4]);
  c.VLine(x + 2, y + 2, y + h - 3, kCream[4]);
  c.HLine(x + 2, x + w - 3, y + h - 3, kCream[1]);
  c.VLine(x + w - 3, y + 2, y + h - 3, kCream[1]);
}

// Deterministic scatter: a pseudo-random but fixed value for (x, y, salt).
unsigned Hash(int x, int y, int salt) {
  unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u + static_cast<unsigned>(salt) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

void Stars(Canvas& c, int x, int y, int w, int h, int salt, int perMille, Rgba star, Rgba bright) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) {
      const unsigned v = Hash(i, j, salt) % 1000;
      if (v < static_cast<unsigned>(perMille)) c.Set(i, j, v == 0 ? bright : star);
    }
}

// How much lettering is thickened: Latin letters have small counters (a, e, o) that as much as kana get
// would close.
int Bold(Wording wording, int japanese) { return wording == Wording::kEnglish ? std::max(0, japanese - 1) : japanese; }

struct Theme {
  const Ramp* wall;     // walls and header
  const Ramp* field;    // tint of the dark field
  int motif;            // 0 stars, 1 bubbles, 2 dunes, 3 crystals, 4 embers, 5 aurora, 6 blueprint
  const char* caption;  // shown in the header of the information column
  const char* englishCaption;
};

const Theme kThemes[7] = {
    {&kGreen, &kGreen, 0, "ステージ１", "Stage 1"},         {&kSky, &kBlue, 1, "ステージ２", "Stage 2"},
    {&kOrange, &kBrown, 2, "ステージ３", "Stage 3"},        {&kPurple, &kPurple, 3, "ステージ４", "Stage 4"},
    {&kRed, &kRed, 4, "ステージ５", "Stage 5"},             {&kYellow, &kPurple, 5, "ラストステージ", "Final Stage"},
    {&kTeal, &kTeal, 6, "エディタステージ", "Editor Stage"},
};

void Field(Canvas& c, const Theme& t, int stage) {
  const int x0 = 25, y0 = 25, x1 = 425, y1 = 480;
  const Rgba top = Mix(kNight[0], (*t.field)[0], 0.55), bottom = Mix(kNight[1], (*t.field)[1], 0.35);
  c.DitherGradient(x0, y0, x1 - x0, y1 - y0, top, bottom);
  const Rgba faint = Mix(bottom, (*t.field)[2], 0.25), glow = Mix(bottom, (*t.field)[3], 0.45);
  switch (t.motif) {
    case 0:  // a quiet night with far hills
      Stars(c, x0, y0, x1 - x0, 300, stage, 4, faint, glow);
      for (int x = x0; x < x1; ++x) {
        const int h = 390 + static_cast<int>(18 * std::sin(x / 37.0) + 9 * std::sin(x / 13.0 + 1));
        for (int y = h; y < y1; ++y) c.Set(x, y, Mix(top, (*t.field)[0], 0.6));
      }
      break;
    case 1:  // deep water with rising bubbles and light shafts
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          const double shaft = std::sin((x + y * 0.35) / 23.0);
          if (shaft > 0.92 && y < 300 && Bayer(x, y) < (300 - y) / 600.0) c.Set(x, y, faint);
        }
      for (int k = 0; k < 26; ++k) {
        const int bx = x0 + 10 + static_cast<int>(Hash(k, 1, stage) % 380), by = y0 + 20 + static_cast<int>(Hash(k, 2, stage) % 420);
        const double r = 1.5 + Hash(k, 3, stage) % 4;
        c.Ring(bx, by, r - 1, r, glow);
        c.Set(bx - 1, by - 1, glow);
      }
      break;
    case 2:  // desert night: dunes and a large moon
      Stars(c, x0, y0, x1 - x0, 250, stage, 3, faint, glow);
      c.FillDisc(330, 110, 34, Mix(bottom, (*t.field)[2], 0.35));
      c.FillDisc(320, 104, 34, top);
      for (int x = x0; x < x1; ++x) {
        const int h1 = 360 + static_cast<int>(26 * std::sin(x / 61.0));
        const int h2 = 410 + static_cast<int>(18 * std::sin(x / 41.0 + 2));
        for (int y = h1; y < y1; ++y) c.Set(x, y, Mix(bottom, (*t.field)[1], 0.3));
        for (int y = h2; y < y1; ++y) c.Set(x, y, Mix(bottom, (*t.field)[1], 0.5));
      }
      break;
    case 3:  // twilight crystals along the floor
      Stars(c, x0, y0, x1 - x0, 455, stage, 3, faint, glow);
      for (int k = 0; k < 9; ++k) {
        const int cx = x0 + 20 + k * 46 + static_cast<int>(Hash(k, 4, stage) % 16), h = 40 + static_cast<int>(Hash(k, 5, stage) % 60);
        for (int y = 0; y < h; ++y) {
          const int half = std::max(1, (h - y) * 9 / h);
          for (int x = -half; x <= half; ++x) c.Set(cx + x, y1 - 1 - y, x < 0 ? faint : Mix(bottom, (*t.field)[1], 0.4));
        }
      }
      break;
    case 4:  // embers rising from a glowing floor, with lava veins at the bottom
      for (int y = 360; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
          if (Bayer(x, y) < (y - 360) / 300.0) c.Set(x, y, Mix(bottom, (*t.field)[1], 0.6));
      for (int x = x0; x < x1; ++x) {
        const int vein = 462 + static_cast<int>(6 * std::sin(x / 19.0) + 3 * std::sin(x / 7.0));
        c.Set(x, vein, Mix(bottom, kOrange[2], 0.55));
        c.Set(x, vein + 1, Mix(bottom, kRed[2], 0.4));
      }
      for (int k = 0; k < 90; ++k) {
        const int ex = x0 + static_cast<int>(Hash(k, 6, stage) % 400), ey = y0 + static_cast<int>(Hash(k, 7, stage) % 455);
        const double heat = static_cast<double>(ey) / 480.0;
        c.Set(ex, ey, Mix(bottom, kOrange[2], 0.2 + 0.35 * heat));
        if (k % 3 == 0) c.Set(ex, ey + 1, Mix(bottom, kRed[1], 0.3));
      }
      break;
    case 5:  // the last stage: a starfield under an aurora
      Stars(c, x0, y0, x1 - x0, y1 - y0, stage, 6, faint, Mix(bottom, kYellow[3], 0.5));
      for (int x = x0; x < x1; ++x) {
        const int mid = 120 + static_cast<int>(30 * std::sin(x / 50.0) + 12 * std::sin(x / 17.0));
        for (int y = mid - 30; y < mid + 30; ++y)
          if (Bayer(x, y) < 0.35 * (1.0 - std::abs(y - mid) / 30.0)) c.Set(x, y, Mix(bottom, kTeal[2], 0.35));
      }
      break;
    case 6:  // the editor stage: a blueprint grid
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          if ((x % 25 == 0) || (y % 25 == 0)) c.Set(x, y, ((x + y) % 2 == 0) ? faint : c.Get(x, y));
          if ((x % 100 == 0) || (y % 100 == 0)) c.Set(x, y, faint);
        }
      break;
  }
  // Faint cell corners so the grid the tiles sit on can be sensed.
  for (int y = y0 + 25; y < 475; y += 25)
    for (int x = x0 + 25; x < x1; x += 25) c.Set(x - 1, y - 1, faint);
  // The field's inner edge falls into shadow under the top and left walls.
  for (int i = 0; i < 4; ++i) {
    const Rgba s = Mix(c.Get(x0 + 10, y0 + 10), kInk, 0.5 - i * 0.12);
    c.HLine(x0, x1 - 1, y0 + i, s);
    c.VLine(x0 + i, y0, y1 - 1, s);
  }
}

// Small masonry, unlike any tile, so that the walls never read as blocks to break.
void Masonry(Canvas& c, int x0, int y0, int w, int h, const Ramp& r, int salt) {
  constexpr int bw = 16, bh = 8;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      const int row = y / bh, by = y % bh;
      const int shifted = x + (row % 2) * (bw / 2), bx = shifted % bw;
      Rgba col;
      if (bx == 0 || by == 0) col = Mix(r[0], kInk, 0.45);
      else if (by == 1 || bx == 1) col = r[3];
      else if (by == bh - 1 || bx == bw - 1) col = r[1];
      else col = (Hash(shifted / bw, row, salt) % 3 == 0) ? Mix(r[2], r[1], 0.35) : r[2];
      c.Set(x, y, col);
    }
}

void Walls(Canvas& c, const Ramp& theme, int stage) {
  Ramp wall{};
  for (int i = 0; i < 5; ++i) wall.c[i] = Mix(kStone[i], theme[i], 0.3);
  Masonry(c, 0, 0, 25, kH, wall, stage);
  Masonry(c, 425, 0, 25, kH, wall, stage + 10);
  Masonry(c, 25, 0, 400, 25, wall, stage + 20);
  // A trim in the stage colour runs along the edge that faces the field.
  c.VLine(22, 22, kH - 1, theme[3]);
  c.VLine(23, 22, kH - 1, theme[1]);
  c.VLine(24, 22, kH - 1, kInk);
  c.HLine(22, 427, 22, theme[3]);
  c.HLine(23, 426, 23, theme[1]);
  c.HLine(24, 425, 24, kInk);
  c.VLine(425, 24, kH - 1, kInk);
  c.VLine(426, 23, kH - 1, theme[4]);
  c.VLine(427, 22, kH - 1, theme[2]);
  // Corner studs.
  for (int cx : {12, 437}) {
    Canvas stud(25, 25);
    stud.ShadedBall(12.5, 12.5, 8.5, theme, false);
    stud.Outline(kInk);
    c.Blit(stud, cx - 12, 0);
  }
  // Along the outer edges, a thin ink line frames the play area against the window edge.
  c.VLine(0, 0, kH - 1, Mix(wall[0], kInk, 0.6));
  c.HLine(0, 449, 0, Mix(wall[0], kInk, 0.6));
}

void InfoColumn(Canvas& c, const Theme& t, Wording wording) {
  const int x0 = 450;
  c.FillRect(x0, 0, kW - x0, kH, kCream[2]);
  // Soft diagonal weave in the paper.
  for (int y = 0; y < kH; ++y)
    for (int x = x0; x < kW; ++x)
      if ((x + y) % 6 == 0 && ((x - y) & 7) == 0) c.Set(x, y, kCream[1]);
  c.VLine(x0, 0, kH - 1, kInk);
  c.VLine(x0 + 1, 0, kH - 1, kCream[4]);
  // Header with the stage's name.
  const int headerWidth = kW - x0 - 12;
  c.BevelBox(x0 + 6, 6, headerWidth, 38, *t.wall, true, 2);
  // The longer names are set smaller so they stay inside the header's bevel.
  const char* caption = Words(wording, t.caption, t.englishCaption);
  const int bold = Bold(wording, 1);
  Canvas cap = Lettering(caption, 22, kCream, 1, 1, bold);
  for (int size = 21; cap.Width() > headerWidth - 8 && size >= 16; --size) {
    cap = Lettering(caption, size, kCream, 1, 1, bold);
  }
  c.Blit(cap, x0 + (kW - x0 - cap.Width()) / 2, 6 + (38 - cap.Height()) / 2 + 1);
  // Cards under the groups of HUD lines, light enough for blue text.
  struct Card { int y, h; };
  static const Card cards[] = {{56, 24}, {96, 44}, {156, 44}, {216, 44}, {276, 44}, {336, 24}, {376, 44}};
  for (auto& k : cards) {
    c.FrameRect(x0 + 5, k.y - 1, 178, k.h + 2, kCream[0]);
    c.FillRect(x0 + 6, k.y, 176, k.h, kCream[4]);
    c.HLine(x0 + 6, x0 + 181, k.y + k.h - 1, kCream[2]);
    c.FillRect(x0 + 6, k.y, 3, k.h, (*t.wall)[2]);
  }
  // Footer: a paddle and a ball.
  DrawPaddle(c, x0 + 60, 452, 70, 13);
  DrawSmallBall(c, x0 + 120, 432);
}

}  // namespace

Canvas MakeStageBackground(int stage, Wording wording) {
  const Theme& t = kThemes[std::clamp(stage, 1, 7) - 1];
  Canvas c(kW, kH, kInk);
  Field(c, t, stage);
  Walls(c, *t.wall, stage);
  InfoColumn(c, t, wording);
  return c;
}

namespace {

// The sky shared by the title and the select screen.
void TwilightSky(Canvas& c, int salt) {
  c.DitherGradient(0, 0, kW, 300, kNight[1], kPurple[1]);
  c.DitherGradient(0, 300, kW, 180, kPurple[1], kPink[1]);
  Stars(c, 0, 0, kW, 260, salt, 5, kNight[4], kCream[4]);
}

// A skyline of stacked tiles along the bottom, as if the play field went on forever.
void TileSkyline(Canvas& c, int baseY, int salt) {
  static const int codes[] = {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 24, 13, 30, 33};
  for (int col = 0; col < kW / 25 + 1; ++col) {
    const int h = 1 + static_cast<int>(Hash(col, 9, salt) % 4);
    for (int k = 0; k < h; ++k) {
      const int code = codes[Hash(col, k, salt) % (sizeof codes / sizeof codes[0])];
      c.Blit(MakeTile(code), col * 25, baseY - (k + 1) * 25);
    }
    for (int y = baseY; y < kH; y += 25) c.Blit(MakeTile(13 + (col + y / 25) % 2 * 3), col * 25, y);
  }
}

}  // namespace

Canvas MakeTitleBackground(Wording wording) {
  Canvas c(kW, kH, kInk);
  TwilightSky(c, 1);
  // A big soft moon on the right and two drifting balls.
  c.FillDisc(520, 120, 56, Mix(kPurple[1], kCream[3], 0.25));
  c.FillDisc(520, 120, 50, Mix(kPurple[1], kCream[3], 0.45));
  c.FillDisc(506, 104, 14, Mix(kPurple[1], kCream[3], 0.55));
  // Craters, each with a shaded rim on its upper left (the light comes from there).
  const int craters[4][3] = {{540, 142, 9}, {500, 150, 5}, {548, 100, 6}, {520, 124, 4}};
  for (auto& k : craters) {
    c.FillDisc(k[0] - 1, k[1] - 1, k[2], Mix(kPurple[1], kCream[3], 0.33));
    c.FillDisc(k[0] + 1, k[1] + 1, k[2] - 1, Mix(kPurple[1], kCream[3], 0.4));
  }
  // Far hills in the dusk, then the skyline of tiles in front of them.
  for (int x = 0; x < kW; ++x) {
    const int h = 300 + static_cast<int>(22 * std::sin(x / 71.0 + 0.6) + 10 * std::sin(x / 23.0));
    for (int y = h; y < 440; ++y) c.Set(x, y, Mix(kPurple[1], kNight[1], 0.55));
  }
  TileSkyline(c, 430, 2);
  // Two balls in flight, each with the dotted path it came along.
  auto flight = [&](int x0, int y0, int dx, int dy, int steps) {
    for (int i = 0; i < steps; ++i) {
      const int px = x0 + dx * i, py = y0 + dy * i;
      c.Set(px, py, Mix(kPurple[2], kCream[4], 0.3 + 0.5 * i / steps));
      c.Set(px + 1, py, Mix(kPurple[2], kCream[4], 0.3 + 0.5 * i / steps));
    }
    DrawSmallBall(c, x0 + dx * steps - 7, y0 + dy * steps - 7);
  };
  flight(120, 330, 6, -6, 22);
  flight(600, 300, -6, -5, 16);
  // The only instruction on the title: which key starts.
  Canvas hint = Lettering(Words(wording, "リターンキーでスタート！", "Press Enter to start!"), 24, kCream, 1, 2, Bold(wording, 1));
  c.FillRect(0, 440, kW, 40, kInk);
  c.HLine(0, kW - 1, 440, kPurple[2]);
  c.Blit(hint, (kW - hint.Width()) / 2, 443);
  return c;
}

Canvas MakeSelectBackground(Wording wording) {
  Canvas c(kW, kH, kInk);
  // Calm sky-blue diagonal stripes.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) c.Set(x, y, ((x + y) / 24) % 2 ? kSky[3] : Mix(kSky[3], kSky[4], 0.45));
  // Soft bubbles drifting behind the panels.
  for (int k = 0; k < 34; ++k) {
    const int bx = static_cast<int>(Hash(k, 11, 3) % 640), by = static_cast<int>(Hash(k, 12, 3) % 480);
    const double r = 5 + Hash(k, 13, 3) % 12;
    c.FillDisc(bx, by, r, Mix(kSky[3], kCream[4], 0.4));
    c.FillDisc(bx - r / 3, by - r / 3, r / 3, Mix(kSky[3], kCream[4], 0.7));
  }
  // A floor of tiles along the bottom.
  for (int x = 0; x < kW; x += 25) c.Blit(MakeTile(13 + (x / 25) % 2 * 3), x, 455);
  // Panels behind the red texts, light so red reads well: the list of stages (its first two lines are
  // longer) and the key help at the bottom right, whose last line ends 6 pixels above the window's edge:
  // that panel, its edge and a shallower shadow just fit in.
  PaperPanel(c, 36, 40, 510, 246, kRed);
  c.HLine(44, 538, 92, kCream[1]);
  c.HLine(44, 538, 93, kCream[4]);
  PaperPanel(c, 450, 333, 186, 145, kRed, 2);
  c.HLine(456, 626, 386, kCream[1]);
  c.HLine(456, 626, 387, kCream[4]);
  // The screen's name, in the free space on the lower left.
  Canvas head = Lettering(Words(wording, "ステージセレクト", "Stage Select"), 34, kYellow, 2, 3, Bold(wording, 2));
  c.Blit(head, 40, 330);
  Canvas sub = Lettering(Words(wording, "ボールの出ているステージで遊べるよ", "Every stage that shows a ball is open to play"), 14, kCream, 1, 1, 0);
  c.Blit(sub, 44, 330 + head.Height() + 6);
  Canvas logo = Lettering(Words(wording, "ヌベラシューター", "Nubera Shooter"), 18, kSky, 1, 1, Bold(wording, 1));
  c.Blit(logo, 10, 8);
  return c;
}

Canvas MakeEntryBackground(Wording wording) {
  Canvas c(kW, kH, kInk);
  c.DitherGradient(0, 0, kW, kH, kNight[1], kTeal[0]);
  // A blueprint grid: the editor's world.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (x % 25 == 0 || y % 25 == 0) c.Set(x, y, Mix(c.Get(x, y), kTeal[2], 0.25));
  // A floor of solid tiles and a few painted ones, as if on the editor's grid.
  for (int x = 0; x < kW; x += 25) c.Blit(MakeTile(13 + (x / 25) % 2 * 3), x, 455);
  static const int painted[][3] = {{0, 1, 430}, {1, 3, 430}, {2, 5, 405}, {22, 31, 430}, {23, 2, 430}, {24, 24, 430}, {24, 20, 405}};
  for (auto& t : painted) c.Blit(MakeTile(t[1]), t[0] * 25, t[2]);
  Canvas head = Lettering(Words(wording, "エディタステージ", "Editor Stage"), 40, kTeal, 2, 3, Bold(wording, 2));
  c.Blit(head, (kW - head.Width()) / 2, 90);
  // The dialog around the line input at (110, 305).
  PaperPanel(c, 80, 230, 480, 130, kTeal);
  DrawText(c, 110, 250, Words(wording, "ステージ名を入力してください", "Type the name of your stage"), 16, kInk);
  DrawText(c, 110, 270, Words(wording, "（エディタで保存した名前、.datは不要）", "(the name you saved it under in the editor, without .dat)"), 12, kTeal[0]);
  // The input field itself: dark, so the typed text in white stands out; 40 bytes of 8 pixels.
  c.SunkenBox(104, 300, 334, 26, kNight);
  c.FillRect(106, 302, 330, 22, kNight[1]);
  DrawText(c, 110, 334, Words(wording, "リターンで決定", "Press Enter when done"), 12, kTeal[0]);
  return c;
}

}  // namespace art
