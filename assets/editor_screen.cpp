// The editor's background: the grid with its fixed border, the toolbar, and the panel of choices.
#include <algorithm>
#include <string>

#include "assets/pictures.h"

namespace art {
namespace {

constexpr int kW = 640, kH = 480, kCell = 25;

bool BorderCell(int col, int row) { return col == 0 || col >= 17 || row == 0 || row == 18; }

// Tiny pictures for the toolbar: '#' ink, 'o' light, 'x' colour, '-' shade, '.' nothing.
using Glyph = const char* const[10];
constexpr Glyph kNewGlyph = {"#######...", "#ooooo##..", "#ooooo#o#.", "#ooooo####", "#oooooooo#",
                             "#oo####oo#", "#oooooooo#", "#oo####oo#", "#oooooooo#", "##########"};
constexpr Glyph kSaveGlyph = {"##########", "#x#oooo#x#", "#x#oooo#x#", "#x######x#", "#xxxxxxxx#",
                              "#x######x#", "#x#oooo#x#", "#x#oooo#x#", "#-#oooo#-#", "##########"};
constexpr Glyph kOpenGlyph = {"..........", "####......", "#xx#####..", "#xxxxxxx#.", "#x########",
                              "#x#oooooo#", "#x#oooooo#", "##oooooo#.", "#-------#.", "#########."};
constexpr Glyph kClearGlyph = {"......###.", ".....#oo#.", "....#oo#..", "...#xx#...", "..#xxx#...",
                               ".#xxx#....", "#xxx#..o..", "#-x#..o.o.", "##-#...o..", ".###......"};

void DrawGlyph(Canvas& c, int x, int y, const Glyph& g, const Ramp& r) {
  for (int j = 0; j < 10; ++j)
    for (int i = 0; i < 10; ++i) {
      const char ch = g[j][i];
      if (ch == '#') c.Set(x + i, y + j, kInk);
      else if (ch == 'o') c.Set(x + i, y + j, kPaper);
      else if (ch == 'x') c.Set(x + i, y + j, r[2]);
      else if (ch == '-') c.Set(x + i, y + j, r[0]);
    }
}

// A raised button with a centred label (and an optional picture before it); the whole rectangle,
// bounds included, is the button.
void Button(Canvas& c, int x0, int y0, int x1, int y1, const std::string& label, const Ramp& r, int size = 16,
            const Glyph* glyph = nullptr, const Ramp* glyphRamp = nullptr) {
  c.BevelBox(x0, y0, x1 - x0 + 1, y1 - y0 + 1, r, true, 2);
  const int w = TextWidth(label, size) + (glyph ? 12 : 0);
  int tx = x0 + (x1 - x0 + 1 - w) / 2;
  const int ty = y0 + (y1 - y0 + 1 - size) / 2;
  if (glyph) {
    DrawGlyph(c, tx, y0 + (y1 - y0 + 1 - 10) / 2, *glyph, *glyphRamp);
    tx += 12;
  }
  DrawText(c, tx + 1, ty + 1, label, size, r[4]);
  DrawText(c, tx, ty, label, size, kInk);
}

// A dark well for the editor's white texts.
void Well(Canvas& c, int x, int y, int w, int h) { c.SunkenBox(x, y, w, h, kNight); c.FillRect(x + 2, y + 2, w - 4, h - 4, kNight[1]); }

void Caption(Canvas& c, int x, int y, const std::string& text) {
  DrawText(c, x + 1, y + 1, text, 12, kInk);
  DrawText(c, x, y, text, 12, kCream[4]);
}

}  // namespace

Canvas MakeEditorBackground(Wording wording) {
  Canvas c(kW, kH, kInk);
  // The grid: editable cells as a quiet dark checker, border cells as hatched steel that cannot be painted.
  for (int row = 0; row < 19; ++row)
    for (int col = 0; col < 19; ++col) {
      const int x = col * kCell, y = row * kCell;
      if (BorderCell(col, row)) {
        c.FillRect(x, y, kCell, kCell, kSteel[1]);
        for (int j = 0; j < kCell; ++j)
          for (int i = 0; i < kCell; ++i)
            if ((i + j) % 6 < 2) c.Set(x + i, y + j, kSteel[0]);
        c.FrameRect(x, y, kCell, kCell, kNight[0]);
      } else {
        const bool even = (col + row) % 2 == 0;
        c.FillRect(x, y, kCell, kCell, even ? kNight[2] : Mix(kNight[2], kNight[3], 0.45));
        c.HLine(x, x + kCell - 1, y, kNight[1]);
        c.VLine(x, y, y + kCell - 1, kNight[1]);
        c.Set(x + 12, y + 12, kNight[4]);
      }
    }
  // A bright line marks where the paintable area ends.
  c.FrameRect(kCell - 1, kCell - 1, 16 * kCell + 2, 17 * kCell + 2, kTeal[3]);

  // Right panel.
  c.FillRect(475, 0, kW - 475, kH, kNight[3]);
  for (int y = 0; y < kH; ++y)
    for (int x = 475; x < kW; ++x)
      if ((x + y) % 4 == 0) c.Set(x, y, Mix(kNight[3], kNight[2], 0.5));
  c.VLine(475, 0, kH - 1, kInk);
  c.VLine(476, 0, kH - 1, kNight[4]);

  // Toolbar along the top edge.
  Button(c, 0, 0, 52, 26, Words(wording, "新規", "New"), kCream, 16, &kNewGlyph, &kSky);
  Button(c, 76, 0, 128, 26, Words(wording, "保存", "Save"), kCream, 16, &kSaveGlyph, &kBlue);
  Button(c, 149, 0, 200, 26, Words(wording, "開く", "Open"), kCream, 16, &kOpenGlyph, &kYellow);
  Button(c, 250, 0, 325, 26, Words(wording, "クリア", "Clear"), kOrange, 16, &kClearGlyph, &kPink);

  // Mode: the two buttons, with the mode text well under them.
  Well(c, 450, 4, 186, 62);
  Button(c, 468, 14, 526, 37, Words(wording, "追加", "Add"), kGreen);
  Button(c, 555, 14, 613, 37, Words(wording, "消す", "Erase"), kRed);

  // Palette frame: 6 x 6 cells from (475, 75); the last two cells hold no code.
  c.FrameRect(472, 72, 156, 156, kInk);
  c.FrameRect(473, 73, 154, 154, kTeal[3]);
  c.FrameRect(474, 74, 152, 152, kInk);
  for (int r = 0; r < 6; ++r)
    for (int k = 0; k < 6; ++k) {
      const int x = 475 + k * kCell, y = 75 + r * kCell;
      c.FillRect(x, y, kCell, kCell, (r + k) % 2 ? kNight[1] : kNight[2]);
    }
  for (int k = 4; k < 6; ++k) {
    const int x = 475 + k * kCell, y = 75 + 5 * kCell;
    c.FillRect(x, y, kCell, kCell, kNight[0]);
    c.Line(x + 4, y + 4, x + 20, y + 20, kNight[3]);
  }

  // Selected code: label at (455, 250), tile at (525, 245).
  Well(c, 450, 240, 186, 36);
  c.FrameRect(523, 243, 29, 29, kTeal[3]);

  // The choices reach over the grid's right border columns: one panel holds them all, from there to the
  // window's edge, so no edge of it runs between their buttons. Its left edge lies on the bright line that ends
  // the paintable area (x = 425, where the grid's right wall begins), not a pixel into the last column.
  constexpr int kPanelLeft = 425;
  c.FillRect(kPanelLeft, 284, kW - kPanelLeft, 148, kNight[3]);
  c.HLine(kPanelLeft, kW - 1, 284, kNight[4]);
  c.HLine(kPanelLeft, kW - 1, 431, kInk);
  c.VLine(kPanelLeft, 284, 431, kInk);

  // Speed: caption, four buttons, and a well for the label drawn at (545, 315).
  Caption(c, 430, 292, Words(wording, "速さ", "Speed"));
  static const int speedX[4][2] = {{428, 450}, {457, 479}, {486, 508}, {515, 537}};
  for (int i = 0; i < 4; ++i) Button(c, speedX[i][0], 309, speedX[i][1], 330, std::to_string(i + 1), kSky);
  Well(c, 541, 309, 95, 24);

  // Paddle: caption, seven buttons each with a paddle mark as wide as that paddle, and the preview area.
  Caption(c, 430, 354, Words(wording, "パドル", "Paddle"));
  static const int padX[7][2] = {{428, 450}, {456, 478}, {485, 507}, {512, 535}, {541, 562}, {569, 591}, {596, 618}};
  for (int i = 0; i < 7; ++i) {
    const int x0 = padX[i][0], x1 = padX[i][1], bw = x1 - x0 + 1;
    c.BevelBox(x0, 371, bw, 23, kYellow, true, 2);
    const std::string label = std::to_string(i);
    const int tx = x0 + (bw - TextWidth(label, 12)) / 2;
    DrawText(c, tx + 1, 374, label, 12, kYellow[4]);
    DrawText(c, tx, 373, label, 12, kInk);
    // A little paddle as wide, relative to the others, as the real one.
    const int w = std::max(6, kPaddleReach[i] * 19 / 100);
    const int mx = x0 + (bw - w) / 2;
    c.FrameRect(mx, 386, w, 4, kInk);
    c.HLine(mx + 1, mx + w - 2, 387, kSky[4]);
    c.HLine(mx + 1, mx + w - 2, 388, kSky[2]);
    c.Set(mx + 1, 387, kOrange[3]); c.Set(mx + 1, 388, kOrange[2]);
    c.Set(mx + w - 2, 387, kOrange[3]); c.Set(mx + w - 2, 388, kOrange[2]);
  }
  Well(c, 436, 396, 108, 33);
  // File name: label at (455, 436) and the name at (455, 456).
  Well(c, 450, 432, 186, 46);
  return c;
}

}  // namespace art
