// Tests of the generated asset files: sizes, transparency, paddle reaches, sound headers, music length, repeatability.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "assets/icons.h"
#include "assets/program_icons.h"

namespace fs = std::filesystem;

namespace {

const fs::path kPack = fs::u8path(NUBERA_IMAGE_PACK_DIR);

std::vector<std::uint8_t> ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A decoded picture in RGBA order.
struct Picture {
  int w = 0, h = 0;
  std::vector<std::uint8_t> px;
  const std::uint8_t* At(int x, int y) const { return &px[(static_cast<std::size_t>(y) * w + x) * 4]; }
  // What the programs draw when transparency is on: not black and not fully see-through.
  bool Visible(int x, int y) const {
    const std::uint8_t* p = At(x, y);
    return p[3] != 0 && (p[0] | p[1] | p[2]) != 0;
  }
};

Picture Load(const std::string& name) {
  Picture pic;
  SDL_Surface* s = IMG_Load((kPack / name).string().c_str());
  if (!s) return pic;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  pic.w = rgba->w;
  pic.h = rgba->h;
  pic.px.resize(static_cast<std::size_t>(pic.w) * pic.h * 4);
  for (int y = 0; y < pic.h; ++y)
    std::copy_n(static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch, pic.w * 4, &pic.px[y * pic.w * 4]);
  SDL_FreeSurface(rgba);
  return pic;
}

struct Box { int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1; bool Empty() const { return x1 < 0; } };

Box VisibleBox(const Picture& p, int x, int y, int w, int h) {
  Box b;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if (p.Visible(i, j)) {
        b.x0 = std::min(b.x0, i - x); b.y0 = std::min(b.y0, j - y);
        b.x1 = std::max(b.x1, i - x); b.y1 = std::max(b.y1, j - y);
      }
  return b;
}

const char* const kAllFiles[] = {
    "haikei01.png", "haikei02.png", "haikei03.png", "senntou01.png", "senntou02.png", "senntou03.png",
    "senntou04.png", "senntou05.png", "senntou06.png", "senntou07.png", "aitemu01.png", "aitemu02.png",
    "burokku01.png", "zibunn.png", "kuria.png", "edhaikei01.png", "kidou.wav", "koukaonn01.wav",
    "koukaonn02.wav", "koukaonn04.wav", "koukaonn05.wav", "koukaonn06.wav", "onngaku01.mid"};

TEST(AssetFiles, EveryFileIsPresentAndNotEmpty) {
  for (const char* name : kAllFiles) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(kPack / name));
    EXPECT_GT(fs::file_size(kPack / name), 100u);
  }
  EXPECT_FALSE(fs::exists(kPack / "zettai.mid"));
}

TEST(AssetFiles, IconsAtEverySize) {
  for (int size : {16, 32, 48, 64, 128, 256})
    for (const char* program : {"nubera-shooter", "nubera-editor"}) {
      const fs::path p = fs::u8path(NUBERA_ICON_DIR) / (std::string(program) + "-" + std::to_string(size) + ".png");
      SCOPED_TRACE(p.string());
      SDL_Surface* s = IMG_Load(p.string().c_str());
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->w, size);
      EXPECT_EQ(s->h, size);
      SDL_FreeSurface(s);
    }
}

// The programs carry their window icons as arrays made at build time: the same pixels the icon code draws.
TEST(AssetFiles, WindowIconsAreTheDrawnIcons) {
  struct Case { const char* program; void (*draw)(std::uint32_t*, int); const std::uint32_t* pixels; };
  for (const Case& c : {Case{"game", DrawGameIcon, kGameIconPixels}, Case{"editor", DrawEditorIcon, kEditorIconPixels}}) {
    SCOPED_TRACE(c.program);
    std::vector<std::uint32_t> drawn(kProgramIconSize * kProgramIconSize);
    c.draw(drawn.data(), kProgramIconSize);
    EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), c.pixels));
  }
  EXPECT_FALSE(std::equal(kGameIconPixels, kGameIconPixels + kProgramIconSize * kProgramIconSize, kEditorIconPixels));
}

TEST(Pictures, PixelSizes) {
  struct Case { const char* name; int w, h; };
  const Case cases[] = {
      {"haikei01.png", 640, 480}, {"haikei02.png", 640, 480}, {"haikei03.png", 640, 480},
      {"senntou01.png", 640, 480}, {"senntou02.png", 640, 480}, {"senntou03.png", 640, 480},
      {"senntou04.png", 640, 480}, {"senntou05.png", 640, 480}, {"senntou06.png", 640, 480},
      {"senntou07.png", 640, 480}, {"aitemu02.png", 800, 800}, {"burokku01.png", 250, 250},
      {"zibunn.png", 100, 200}, {"kuria.png", 640, 400}, {"edhaikei01.png", 640, 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture p = Load(c.name);
    EXPECT_EQ(p.w, c.w);
    EXPECT_EQ(p.h, c.h);
  }
  const Picture title = Load("aitemu01.png");
  EXPECT_GE(title.w, 195);
  EXPECT_LE(title.w, 235);
  EXPECT_GE(title.h, 195);
  EXPECT_LE(title.h, 235);
}

TEST(Pictures, PaddleCellsAreExactlyAsWideAsTheirCatchReach) {
  const Picture p = Load("zibunn.png");
  ASSERT_EQ(p.w, 100);
  const int reach[7] = {100, 87, 73, 60, 49, 39, 29};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    const Box b = VisibleBox(p, 0, i * 25, 100, 25);
    ASSERT_FALSE(b.Empty());
    EXPECT_EQ(b.x0, 0);
    EXPECT_EQ(b.x1 + 1, reach[i]);
  }
}

TEST(Pictures, BallSitsAtTheTopLeftOfCellSeven) {
  const Picture p = Load("zibunn.png");
  ASSERT_EQ(p.h, 200);
  const Box b = VisibleBox(p, 0, 175, 100, 25);
  ASSERT_FALSE(b.Empty());
  EXPECT_LE(b.x0, 1);
  EXPECT_LE(b.y0, 1);
  EXPECT_NEAR(b.x1 - b.x0 + 1, 15, 2);
  EXPECT_NEAR(b.y1 - b.y0 + 1, 15, 2);
  EXPECT_TRUE(p.Visible(7, 182));  // its centre is filled
}

TEST(Pictures, TileSheetCellsHaveTransparentCornersAndUnusedCellsAreEmpty) {
  const Picture p = Load("burokku01.png");
  ASSERT_EQ(p.w, 250);
  for (int k = 0; k < 100; ++k) {
    SCOPED_TRACE(k);
    const int x = (k % 10) * 25, y = (k / 10) * 25;
    if (k <= 38) {
      EXPECT_FALSE(p.Visible(x, y));
      EXPECT_FALSE(p.Visible(x, y + 24));
      EXPECT_FALSE(p.Visible(x + 24, y + 24));
      EXPECT_FALSE(VisibleBox(p, x, y, 25, 25).Empty());
    } else {
      EXPECT_TRUE(VisibleBox(p, x, y, 25, 25).Empty());
    }
  }
}

// The families differ in colour at a glance: compare each cell's mean colour.
TEST(Pictures, PlainBlockColoursAreDistinct) {
  const Picture p = Load("burokku01.png");
  ASSERT_EQ(p.w, 250);
  const int plain[] = {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 28, 29};
  std::vector<std::array<double, 3>> means;
  for (int k : plain) {
    std::array<double, 3> m{0, 0, 0};
    int n = 0;
    for (int j = 5; j < 20; ++j)
      for (int i = 5; i < 20; ++i) {
        const std::uint8_t* px = p.At((k % 10) * 25 + i, (k / 10) * 25 + j);
        for (int c = 0; c < 3; ++c) m[c] += px[c];
        ++n;
      }
    for (double& v : m) v /= n;
    means.push_back(m);
  }
  for (std::size_t a = 0; a < means.size(); ++a)
    for (std::size_t b = a + 1; b < means.size(); ++b) {
      const double d = std::abs(means[a][0] - means[b][0]) + std::abs(means[a][1] - means[b][1]) +
                       std::abs(means[a][2] - means[b][2]);
      EXPECT_GT(d, 40) << "blocks " << plain[a] << " and " << plain[b] << " look alike";
    }
}

TEST(Pictures, SelectBallsFillCellsTwoToSevenOnly) {
  const Picture p = Load("aitemu02.png");
  ASSERT_EQ(p.w, 800);
  for (int cell = 0; cell < 64; ++cell) {
    SCOPED_TRACE(cell);
    const int x = (cell % 8) * 100, y = (cell / 8) * 100;
    const Box b = VisibleBox(p, x, y, 100, 100);
    if (cell >= 2 && cell <= 7) {
      ASSERT_FALSE(b.Empty());
      EXPECT_NEAR(b.x1 - b.x0 + 1, 95, 4);
      EXPECT_NEAR(b.y1 - b.y0 + 1, 95, 4);
      EXPECT_FALSE(p.Visible(x, y + 99));
      EXPECT_FALSE(p.Visible(x + 99, y + 99));
      EXPECT_TRUE(p.Visible(x + 50, y + 50));
    } else {
      EXPECT_TRUE(b.Empty());
    }
  }
}

// The ring the game draws over the select ball a gamepad highlights: around the ball's edge, see-through
// inside so the ball shows, and nothing in the corners.
TEST(Pictures, SelectRingFramesTheSelectBallCell) {
  const Picture ring = Load("waku01.png");
  ASSERT_EQ(ring.w, 100);
  ASSERT_EQ(ring.h, 100);
  const Picture balls = Load("aitemu02.png");
  const Box ball = VisibleBox(balls, 200, 0, 100, 100);
  const Box box = VisibleBox(ring, 0, 0, 100, 100);
  EXPECT_LE(box.x0, ball.x0);
  EXPECT_LE(box.y0, ball.y0);
  EXPECT_GE(box.x1, ball.x1);
  EXPECT_GE(box.y1, ball.y1);
  for (auto [x, y] : {std::pair{50, 50}, {30, 50}, {50, 70}, {0, 0}, {99, 0}, {0, 99}, {99, 99}})
    EXPECT_FALSE(ring.Visible(x, y)) << x << ", " << y;
  for (auto [x, y] : {std::pair{50, 4}, {50, 95}, {4, 50}, {95, 50}}) EXPECT_TRUE(ring.Visible(x, y)) << x << ", " << y;
}

TEST(Pictures, TitleAndEndPicturesHaveTransparentCorners) {
  const Picture title = Load("aitemu01.png");
  ASSERT_GT(title.w, 0);
  for (auto [x, y] : {std::pair{0, 0}, {title.w - 1, 0}, {0, title.h - 1}, {title.w - 1, title.h - 1}})
    EXPECT_FALSE(title.Visible(x, y));
  EXPECT_TRUE(title.Visible(title.w / 2, title.h / 2));

  const Picture end = Load("kuria.png");
  ASSERT_EQ(end.h, 400);
  for (int cell = 0; cell < 2; ++cell) {
    SCOPED_TRACE(cell);
    const int y = cell * 200;
    for (auto [cx, cy] : {std::pair{0, 0}, {639, 0}, {0, 199}, {639, 199}}) EXPECT_FALSE(end.Visible(cx, y + cy));
    const Box b = VisibleBox(end, 0, y, 640, 200);
    ASSERT_FALSE(b.Empty());
    EXPECT_GT(b.x1 - b.x0, 300);  // big lettering
    EXPECT_GT(b.y1 - b.y0, 60);
  }
}

// Sprites keep hard pixel edges (alpha 0 or 255) and never use black for a visible pixel, which the programs
// would punch through as transparent; not even a colour that turns black in the window's 16-bit mode.
TEST(Pictures, SpritesHaveHardEdgesAndNoPureBlack) {
  for (const char* name : {"aitemu01.png", "aitemu02.png", "burokku01.png", "zibunn.png", "kuria.png"}) {
    SCOPED_TRACE(name);
    const Picture p = Load(name);
    ASSERT_GT(p.w, 0);
    int soft = 0, black = 0;
    for (int i = 0; i < p.w * p.h; ++i) {
      const std::uint8_t* px = &p.px[static_cast<std::size_t>(i) * 4];
      if (px[3] != 0 && px[3] != 255) ++soft;
      if (px[3] == 255 && (px[0] >> 3) == 0 && (px[1] >> 2) == 0 && (px[2] >> 3) == 0) ++black;
    }
    EXPECT_EQ(soft, 0);
    EXPECT_EQ(black, 0);
  }
}

// Backgrounds are drawn without transparency: every pixel must be fully opaque.
TEST(Pictures, BackgroundsAreOpaque) {
  for (const char* name : {"haikei01.png", "haikei02.png", "haikei03.png", "senntou01.png", "senntou04.png",
                           "senntou07.png", "edhaikei01.png"}) {
    SCOPED_TRACE(name);
    const Picture p = Load(name);
    ASSERT_GT(p.w, 0);
    for (int i = 0; i < p.w * p.h; ++i) ASSERT_EQ(p.px[i * 4 + 3], 255) << "pixel " << i;
  }
}

// ---- English pictures -------------------------------------------------------------------------------

struct Rect { int x, y, w, h; bool Holds(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; } };

// Every picture with words has an English twin of its size in en/ whose words differ, and only its words:
// the rest (the editor's buttons and wells, the input line, the play field) lies where the programs expect it.
TEST(EnglishPictures, SameSizeAndOnlyTheWordsDiffer) {
  struct Case { const char* name; std::vector<Rect> words; };  // no rectangles: anywhere
  const Rect stageHeader{425, 0, 215, 50};
  const Case cases[] = {
      {"haikei01.png", {{0, 441, 640, 39}}},
      {"haikei02.png", {{0, 0, 220, 40}, {36, 320, 420, 90}}},
      {"haikei03.png", {{0, 70, 640, 90}, {100, 240, 460, 50}, {100, 328, 340, 24}}},
      {"senntou01.png", {stageHeader}}, {"senntou02.png", {stageHeader}}, {"senntou03.png", {stageHeader}},
      {"senntou04.png", {stageHeader}}, {"senntou05.png", {stageHeader}}, {"senntou06.png", {stageHeader}},
      {"senntou07.png", {stageHeader}},
      // The toolbar's four buttons, the mode's two, the captions of speed and paddle.
      {"edhaikei01.png", {{0, 0, 326, 27}, {468, 14, 146, 24}, {428, 288, 80, 18}, {428, 350, 80, 18}}},
      {"aitemu01.png", {}},
      {"kuria.png", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture ja = Load(c.name), en = Load(std::string("en/") + c.name);
    ASSERT_GT(ja.w, 0);
    ASSERT_EQ(en.w, ja.w);
    ASSERT_EQ(en.h, ja.h);
    int differ = 0, astray = 0;
    for (int y = 0; y < ja.h; ++y)
      for (int x = 0; x < ja.w; ++x) {
        if (std::equal(ja.At(x, y), ja.At(x, y) + 4, en.At(x, y))) continue;
        ++differ;
        if (!c.words.empty() && std::none_of(c.words.begin(), c.words.end(), [&](const Rect& r) { return r.Holds(x, y); }))
          ++astray;
      }
    EXPECT_GT(differ, 100);
    EXPECT_EQ(astray, 0);
  }
  EXPECT_FALSE(fs::exists(kPack / "en" / "burokku01.png"));  // no words, no twin
}

// The English sprites follow the sprites' rules: hard edges, no black, clear corners.
TEST(EnglishPictures, SpritesHaveHardEdgesNoBlackAndClearCorners) {
  for (const char* name : {"en/aitemu01.png", "en/kuria.png"}) {
    SCOPED_TRACE(name);
    const Picture p = Load(name);
    ASSERT_GT(p.w, 0);
    int soft = 0, black = 0;
    for (int i = 0; i < p.w * p.h; ++i) {
      const std::uint8_t* px = &p.px[static_cast<std::size_t>(i) * 4];
      if (px[3] != 0 && px[3] != 255) ++soft;
      if (px[3] == 255 && (px[0] >> 3) == 0 && (px[1] >> 2) == 0 && (px[2] >> 3) == 0) ++black;
    }
    EXPECT_EQ(soft, 0);
    EXPECT_EQ(black, 0);
    for (auto [x, y] : {std::pair{0, 0}, {p.w - 1, 0}, {0, p.h - 1}, {p.w - 1, p.h - 1}}) EXPECT_FALSE(p.Visible(x, y));
  }
}

double Luma(const Picture& p, int x, int y, int w, int h) {
  double sum = 0;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) {
      const std::uint8_t* px = p.At(i, j);
      sum += 0.299 * px[0] + 0.587 * px[1] + 0.114 * px[2];
    }
  return sum / (w * h);
}

// Blue HUD text needs a light column, tiles need a dark field; red select texts need light panels.
TEST(Pictures, TextAreasAreLightAndFieldsDark) {
  for (int s = 1; s <= 7; ++s) {
    const std::string name = "senntou0" + std::to_string(s) + ".png";
    SCOPED_TRACE(name);
    const Picture p = Load(name);
    ASSERT_EQ(p.w, 640);
    EXPECT_GT(Luma(p, 460, 60, 170, 356), 180);
    EXPECT_LT(Luma(p, 30, 30, 390, 440), 70);
  }
  const Picture select = Load("haikei02.png");
  ASSERT_EQ(select.w, 640);
  EXPECT_GT(Luma(select, 50, 50, 410, 226), 180);
  EXPECT_GT(Luma(select, 460, 340, 170, 136), 180);
}

// The name entry shows where typing happens: a dark line field at (110, 305) inside a light dialog.
TEST(Pictures, EntryBackgroundMarksTheInputLine) {
  const Picture p = Load("haikei03.png");
  ASSERT_EQ(p.w, 640);
  const double field = Luma(p, 110, 305, 320, 16);
  const double dialogAbove = Luma(p, 110, 285, 320, 10);
  EXPECT_LT(field, 60);
  EXPECT_GT(dialogAbove - field, 100);
}

// The title's "リターンキーでスタート！" in the bar along the bottom: some column through its last character
// crosses two separate light strokes, the stem and the dot of "！".
TEST(Pictures, TitleHintKeepsTheDotOfItsExclamationMark) {
  const Picture p = Load("haikei01.png");
  ASSERT_EQ(p.w, 640);
  const auto light = [&](int x, int y) { return Luma(p, x, y, 1, 1) > 120; };
  int right = -1;
  for (int x = 0; x < p.w; ++x)
    for (int y = 442; y < p.h; ++y)
      if (light(x, y)) right = x;
  ASSERT_GT(right, 320);
  int mostStrokes = 0;
  for (int x = right - 8; x <= right; ++x) {
    int strokes = 0;
    for (int y = 442; y < p.h; ++y)
      if (light(x, y) && !light(x, y - 1)) ++strokes;
    mostStrokes = std::max(mostStrokes, strokes);
  }
  EXPECT_EQ(mostStrokes, 2);
}

// The key help at the bottom right of the stage select: its last line ends at y 475, and the panel behind it
// shows its dark lower edge (and its shadow) inside the window, below that line.
TEST(Pictures, SelectKeyHelpPanelEndsInsideTheWindow) {
  const Picture p = Load("haikei02.png");
  ASSERT_EQ(p.w, 640);
  for (int x : {458, 540, 625}) {
    SCOPED_TRACE(x);
    EXPECT_GT(Luma(p, x, 338, 1, 137), 200);  // light behind every line, y 338 to 474
    int edge = -1;
    for (int y = 475; y < p.h && edge < 0; ++y)
      if (Luma(p, x, y, 1, 1) < 80) edge = y;
    EXPECT_GE(edge, 475);
    EXPECT_LE(edge, 478);
    EXPECT_LT(Luma(p, x, 479, 1, 1), 80);  // the shadow, not more panel
  }
}

// The panel behind the speed and paddle choices: along the rows between their captions and buttons it is one
// plain colour from the grid's right columns to the window's edge, so no edge of it cuts across the buttons.
TEST(Pictures, EditorChoicesSitOnOnePanel) {
  const Picture p = Load("edhaikei01.png");
  ASSERT_EQ(p.w, 640);
  for (int y : {306, 340, 368}) {
    SCOPED_TRACE(y);
    const std::uint8_t* first = p.At(426, y);
    for (int x = 427; x < p.w; ++x) {
      const std::uint8_t* px = p.At(x, y);
      ASSERT_TRUE(px[0] == first[0] && px[1] == first[1] && px[2] == first[2]) << "x " << x;
    }
  }
}

// That panel's left edge lies on the line where the grid's right wall begins (x = 425): the last paintable
// column (400..424) keeps its own colour to its last pixel along the panel, as it does above and below it.
TEST(Pictures, EditorChoicesPanelLinesUpWithTheGridsRightWall) {
  const Picture p = Load("edhaikei01.png");
  ASSERT_EQ(p.w, 640);
  for (int y : {300, 350, 400}) {
    SCOPED_TRACE(y);
    const std::uint8_t* inside = p.At(423, y);
    const std::uint8_t* last = p.At(424, y);
    EXPECT_TRUE(inside[0] == last[0] && inside[1] == last[1] && inside[2] == last[2]) << "x 424 is not the grid's";
    const std::uint8_t* wall = p.At(425, y);
    EXPECT_FALSE(wall[0] == last[0] && wall[1] == last[1] && wall[2] == last[2]) << "nothing marks x 425";
  }
}

// Mean colour of one 25-pixel grid cell of the editor background.
std::array<double, 3> CellMean(const Picture& p, int col, int row) {
  std::array<double, 3> m{0, 0, 0};
  for (int j = 0; j < 25; ++j)
    for (int i = 0; i < 25; ++i)
      for (int c = 0; c < 3; ++c) m[c] += p.At(col * 25 + i, row * 25 + j)[c];
  for (double& v : m) v /= 625;
  return m;
}

TEST(Pictures, EditorBorderCellsLookDifferentFromEditableCells) {
  const Picture p = Load("edhaikei01.png");
  ASSERT_EQ(p.w, 640);
  // Border cells clear of the toolbar and of the panel of choices.
  std::vector<std::pair<int, int>> border;
  for (int r = 2; r <= 17; ++r) border.push_back({0, r});
  for (int c = 1; c <= 16; ++c) border.push_back({c, 18});
  for (int r = 3; r <= 8; ++r) { border.push_back({17, r}); border.push_back({18, r}); }
  for (int c = 14; c <= 16; ++c) border.push_back({c, 0});
  for (auto [bc, br] : border) {
    const auto b = CellMean(p, bc, br);
    for (int r = 1; r <= 17; r += 4)
      for (int c = 1; c <= 16; c += 3) {
        const auto e = CellMean(p, c, r);
        const double d = std::abs(b[0] - e[0]) + std::abs(b[1] - e[1]) + std::abs(b[2] - e[2]);
        ASSERT_GT(d, 30) << "border cell " << bc << "," << br << " vs editable " << c << "," << r;
      }
  }
}

// ---- Sounds -------------------------------------------------------------------------------------

std::uint32_t Le(const std::vector<std::uint8_t>& b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[at + i];
  return v;
}

TEST(Sounds, HeadersDurationsAndQuietEnds) {
  struct Case { const char* name; double minSeconds, maxSeconds; };
  const Case cases[] = {
      {"koukaonn01.wav", 0.035, 0.065}, {"koukaonn04.wav", 0.12, 0.2}, {"koukaonn05.wav", 1.2, 1.8},
      {"koukaonn02.wav", 0.3, 0.99},    {"koukaonn06.wav", 0.2, 0.99}, {"kidou.wav", 1.5, 2.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto b = ReadBytes(kPack / c.name);
    ASSERT_GE(b.size(), 44u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 12), "WAVE");
    EXPECT_EQ(std::string(b.begin() + 12, b.begin() + 16), "fmt ");
    EXPECT_EQ(Le(b, 20, 2), 1u);      // PCM
    EXPECT_EQ(Le(b, 22, 2), 1u);      // mono
    EXPECT_EQ(Le(b, 24, 4), 44100u);  // sample rate
    EXPECT_EQ(Le(b, 34, 2), 16u);     // bits per sample
    ASSERT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    const std::uint32_t bytes = Le(b, 40, 4);
    ASSERT_EQ(bytes + 44, b.size());
    const std::size_t n = bytes / 2;
    const double seconds = n / 44100.0;
    EXPECT_GE(seconds, c.minSeconds);
    EXPECT_LE(seconds, c.maxSeconds);
    auto sample = [&](std::size_t i) { return static_cast<std::int16_t>(Le(b, 44 + 2 * i, 2)); };
    EXPECT_LE(std::abs(sample(0)), 64);
    EXPECT_LE(std::abs(sample(n - 1)), 64);
    int peak = 0;
    for (std::size_t i = 0; i < n; ++i) peak = std::max(peak, std::abs(static_cast<int>(sample(i))));
    EXPECT_GT(peak, 8000);   // clearly audible
    EXPECT_LT(peak, 32767);  // never clipped
    // No click: neighbouring samples in the first and last 2 ms move smoothly.
    for (std::size_t i = 1; i < 88; ++i) {
      EXPECT_LE(std::abs(sample(i) - sample(i - 1)), 4000) << "start " << i;
      EXPECT_LE(std::abs(sample(n - i) - sample(n - 1 - i)), 4000) << "end " << i;
    }
  }
}

// ---- Music --------------------------------------------------------------------------------------

struct MidiSummary {
  int format = -1, tracks = 0, division = 0;
  int endTick = 0, lastNoteOff = 0, beatsPerBar = 4;
  double seconds = 0;
  std::map<int, int> notesPerChannel;
  int unmatchedNotes = 0;
  bool ok = false;
};

std::uint32_t Be(const std::vector<std::uint8_t>& b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | b[at + i];
  return v;
}

MidiSummary ParseMidi(const std::vector<std::uint8_t>& b) {
  MidiSummary s;
  if (b.size() < 14 || std::string(b.begin(), b.begin() + 4) != "MThd" || Be(b, 4, 4) != 6) return s;
  s.format = static_cast<int>(Be(b, 8, 2));
  const int declared = static_cast<int>(Be(b, 10, 2));
  s.division = static_cast<int>(Be(b, 12, 2));
  std::map<int, std::uint32_t> tempoAt;  // tick -> microseconds per quarter
  std::size_t at = 14;
  while (at + 8 <= b.size()) {
    if (std::string(b.begin() + at, b.begin() + at + 4) != "MTrk") return s;
    const std::size_t len = Be(b, at + 4, 4), end = at + 8 + len;
    if (end > b.size()) return s;
    std::size_t p = at + 8;
    int tick = 0, status = 0;
    bool sawEnd = false;
    std::map<int, int> open;  // channel * 128 + key -> count
    while (p < end) {
      std::uint32_t delta = 0;
      do { delta = (delta << 7) | (b[p] & 0x7F); } while (b[p++] & 0x80);
      tick += static_cast<int>(delta);
      if (b[p] & 0x80) status = b[p++];
      if (status == 0xFF) {
        const int type = b[p++];
        std::uint32_t l = 0;
        do { l = (l << 7) | (b[p] & 0x7F); } while (b[p++] & 0x80);
        if (type == 0x51) tempoAt[tick] = Be(b, p, 3);
        if (type == 0x58) s.beatsPerBar = b[p];
        if (type == 0x2F) { sawEnd = true; s.endTick = std::max(s.endTick, tick); }
        p += l;
      } else if (status == 0xF0 || status == 0xF7) {
        std::uint32_t l = 0;
        do { l = (l << 7) | (b[p] & 0x7F); } while (b[p++] & 0x80);
        p += l;
      } else {
        const int kind = status & 0xF0, ch = status & 0x0F;
        const int d1 = b[p++];
        const int d2 = (kind == 0xC0 || kind == 0xD0) ? 0 : b[p++];
        if (kind == 0x90 && d2 > 0) { ++open[ch * 128 + d1]; ++s.notesPerChannel[ch]; }
        if (kind == 0x80 || (kind == 0x90 && d2 == 0)) {
          if (open[ch * 128 + d1]-- <= 0) ++s.unmatchedNotes;
          s.lastNoteOff = std::max(s.lastNoteOff, tick);
        }
      }
    }
    for (auto& [k, n] : open) s.unmatchedNotes += std::max(0, n);
    if (!sawEnd) return s;
    ++s.tracks;
    at = end;
  }
  if (s.tracks != declared || s.division <= 0) return s;
  // Seconds: integrate the tempo map up to the end.
  std::uint32_t tempo = 500000;
  int last = 0;
  for (auto [t, us] : tempoAt) {
    s.seconds += static_cast<double>(t - last) * tempo / 1e6 / s.division;
    last = t;
    tempo = us;
  }
  s.seconds += static_cast<double>(s.endTick - last) * tempo / 1e6 / s.division;
  s.ok = true;
  return s;
}

TEST(Music, SelectMusicParsesAndLoopsOnABarLine) {
  const MidiSummary m = ParseMidi(ReadBytes(kPack / "onngaku01.mid"));
  ASSERT_TRUE(m.ok);
  EXPECT_TRUE(m.format == 0 || m.format == 1);
  EXPECT_GE(m.tracks, m.format == 1 ? 4 : 1);
  EXPECT_GE(m.seconds, 30.0);
  EXPECT_LE(m.seconds, 60.0);
  EXPECT_EQ(m.unmatchedNotes, 0);
  EXPECT_GT(m.notesPerChannel.count(9), 0u);  // drums
  EXPECT_GE(m.notesPerChannel.size(), 4u);    // melody, bass, chords and drums at least
  const int bar = m.division * m.beatsPerBar;
  EXPECT_EQ(m.endTick % bar, 0);
  EXPECT_EQ(m.lastNoteOff, m.endTick);  // sound right up to the loop point: no trailing silence
}

TEST(MidiParser, RejectsBrokenFiles) {
  // The checks above rely on the parser; make sure it can fail.
  EXPECT_FALSE(ParseMidi({}).ok);
  EXPECT_FALSE(ParseMidi({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 1, 0xE0}).ok);  // no track
  const std::vector<std::uint8_t> noEnd = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0,
                                           'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0x90, 60, 100};
  EXPECT_FALSE(ParseMidi(noEnd).ok);
}

// ---- Repeatability ------------------------------------------------------------------------------

TEST(Generator, TwoRunsGiveIdenticalBytes) {
  const fs::path root = fs::temp_directory_path() / ("nubera-assetgen-test-" + std::to_string(::getpid()));
  fs::remove_all(root);
  for (const char* run : {"a", "b"}) {
    const std::string cmd = std::string("\"") + NUBERA_ASSETGEN + "\" \"" + (root / run / "pack").string() + "\" \"" +
                            (root / run / "icons").string() + "\" \"" + (root / run / "sheet.png").string() + "\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  int compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root / "a")) {
    if (!entry.is_regular_file()) continue;
    const fs::path other = root / "b" / fs::relative(entry.path(), root / "a");
    SCOPED_TRACE(other.string());
    EXPECT_EQ(ReadBytes(entry.path()), ReadBytes(other));
    ++compared;
  }
  EXPECT_GE(compared, static_cast<int>(std::size(kAllFiles)) + 12);
  // The files the build put into the run folder come from the same sources.
  for (const char* name : kAllFiles) EXPECT_EQ(ReadBytes(kPack / name), ReadBytes(root / "a" / "pack" / name)) << name;
  fs::remove_all(root);
}

}  // namespace
