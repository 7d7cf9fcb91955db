// Text: the IPA gothic font located through fontconfig, 16 pixels high, and a glyph cache of 8-bit
// coverage bitmaps. Every character the programs can show (ASCII, half-width katakana and the Shift-JIS
// double-byte rows up to the end of JIS level 1 kanji) is rasterized once, in the one weight the program
// draws with: SetFontThickness makes its weight's set, and PrepareTextForLoop (the first ProcessMessage)
// makes the set of the weight in use if that has not happened, so the game, which draws only bold, never
// pays for the normal weight. Drawing only reads the cache: a character missing from it (a rare typed
// kanji) is rasterized on first use.
//
// Glyphs are rasterized with FreeType, the engine beneath SDL2_ttf, called directly: SDL2_ttf's per-glyph
// surfaces and shaping cost about 80 microseconds a glyph (350 ms for the start-up set), FreeType about 7.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/font_file.h"
#include "common/text_encoding.h"
#include "platform/platform.h"
#include "platform/shared/shared.h"
#include "platform/shared/shared_internal.h"
#include "ui/ui_text.h"

namespace {

constexpr int kFontPixels = 16;
constexpr int kWeights = 2;  // 0 normal, 1 bold
constexpr std::size_t kGlyphCapacity = 8192;
constexpr std::size_t kArenaCapacity = 4u << 20;
constexpr int kWideCapacity = 64;  // characters outside the Basic Multilingual Plane

struct Glyph {
  std::int16_t ox = 0;  // top-left of the bitmap from the pen position (line top)
  std::int16_t oy = 0;
  std::uint16_t w = 0;
  std::uint16_t h = 0;
  std::int16_t advance = 0;
  std::uint32_t offset = 0;  // into the weight's arena
};

struct GlyphSet {
  std::vector<Glyph> glyphs;
  std::vector<std::uint8_t> arena;
  bool prepared = false;  // the start-up set is rasterized
  std::uint32_t wideCodes[kWideCapacity] = {};
  int wideIndex[kWideCapacity] = {};
  int wideCount = 0;
};

FT_Library g_library = nullptr;
FT_Face g_face = nullptr;
int g_baseline = 14;           // pixels from the line top
int g_lineHeight = kFontPixels;
FT_Pos g_boldStrength = 64;    // 26.6: how much the bold weight thickens the outlines
int g_weight = 0;              // the weight DrawText uses
GlyphSet g_sets[kWeights];
// Index + 1 into g_sets[w].glyphs of every BMP character rasterized; 0: not yet.
std::uint16_t g_bmpIndex[kWeights][65536];

// One glyph rendered into a scratch bitmap, trimmed to its inked rows and columns.
constexpr int kScratchSide = 64;
struct Scratch {
  int w = 0, h = 0;  // 0 x 0: no ink
  int left = 0;      // bitmap column 0 from the pen, pixels right
  int top = 0;       // bitmap row 0 from the line top, pixels down
  std::uint8_t cov[kScratchSide * kScratchSide];
};

// Renders cp loaded with `load` (FreeType's load flags), its outline grown by (sx, sy) (26.6; 0 for the normal
// weight). False when FreeType fails or the glyph does not fit the scratch; `advance` is set whenever the
// character loads.
bool RenderGlyphLoaded(std::uint32_t cp, FT_Int32 load, FT_Pos sx, FT_Pos sy, Scratch& out, int& advance) {
  out.w = out.h = 0;
  FT_GlyphSlot slot = g_face->glyph;
  if (FT_Load_Char(g_face, cp, load) != 0) return false;
  advance = static_cast<int>((slot->advance.x + 32) >> 6);
  if ((sx != 0 || sy != 0) && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    // Emboldening grows the outline to the right and upward; move it half of that down so the glyph
    // stays centred on its line.
    FT_Outline_EmboldenXY(&slot->outline, sx, sy);
    FT_Outline_Translate(&slot->outline, 0, -sy / 2);
  }
  if (cp <= 0x20 || FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0 ||
      slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
    return true;
  }
  const FT_Bitmap& bm = slot->bitmap;
  int x0 = static_cast<int>(bm.width), y0 = static_cast<int>(bm.rows), x1 = -1, y1 = -1;
  for (int y = 0; y < static_cast<int>(bm.rows); ++y) {
    const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
    for (int x = 0; x < static_cast<int>(bm.width); ++x) {
      if (row[x] != 0) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
    }
  }
  if (x1 < 0) return true;
  if (x1 - x0 + 1 > kScratchSide || y1 - y0 + 1 > kScratchSide) return false;
  out.w = x1 - x0 + 1;
  out.h = y1 - y0 + 1;
  out.left = slot->bitmap_left + x0;
  out.top = g_baseline - slot->bitmap_top + y0;
  for (int y = 0; y < out.h; ++y) {
    const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y0 + y) * bm.pitch + x0;
    std::memcpy(out.cov + y * out.w, row, static_cast<std::size_t>(out.w));
  }
  return true;
}

// RenderGlyphLoaded, hinted. Hinting snaps a thin flat mark (the gothic's underscore) to no height at all:
// a visible character that comes out empty is drawn unhinted instead, so a typed "my_stage" keeps its "_".
bool RenderGlyph(std::uint32_t cp, FT_Pos sx, FT_Pos sy, Scratch& out, int& advance) {
  if (!RenderGlyphLoaded(cp, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP, sx, sy, out, advance)) return false;
  if (out.w > 0 || cp <= 0x20) return true;
  return RenderGlyphLoaded(cp, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP, sx, sy, out, advance);
}

// Coverage from which a pixel counts as ink when telling separate marks apart.
constexpr std::uint8_t kInk = 96;

// Labels the 8-connected ink of a bitmap 1, 2 ...; returns the number of parts.
int LabelParts(const Scratch& s, std::uint8_t* label) {
  std::memset(label, 0, static_cast<std::size_t>(s.w * s.h));
  int parts = 0;
  int stack[kScratchSide * kScratchSide];
  for (int start = 0; start < s.w * s.h; ++start) {
    if (s.cov[start] < kInk || label[start] != 0) continue;
    if (parts == 255) return parts;
    label[start] = static_cast<std::uint8_t>(++parts);
    int top = 0;
    stack[top++] = start;
    while (top > 0) {
      const int i = stack[--top];
      const int x = i % s.w;
      const int y = i / s.w;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx;
          const int ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= s.w || ny >= s.h) continue;
          const int j = ny * s.w + nx;
          if (s.cov[j] < kInk || label[j] != 0) continue;
          label[j] = static_cast<std::uint8_t>(parts);
          stack[top++] = j;
        }
      }
    }
  }
  return parts;
}

// How many of the normal glyph's separate parts stay separate in the bold one: each part of `plain` is
// followed to the bold part under its strongest pixel, and parts that meet there count once.
int PartsKept(const Scratch& plain, const std::uint8_t* plainLabel, int plainParts, const Scratch& bold) {
  static std::uint8_t boldLabel[kScratchSide * kScratchSide];
  LabelParts(bold, boldLabel);
  bool seen[256] = {};
  int kept = 0;
  for (int part = 1; part <= plainParts; ++part) {
    int best = -1;
    for (int i = 0; i < plain.w * plain.h; ++i) {
      if (plainLabel[i] == part && (best < 0 || plain.cov[i] > plain.cov[best])) best = i;
    }
    if (best < 0) continue;
    const int bx = best % plain.w + plain.left - bold.left;
    const int by = best / plain.w + plain.top - bold.top;
    if (bx < 0 || by < 0 || bx >= bold.w || by >= bold.h) continue;
    const std::uint8_t to = boldLabel[by * bold.w + bx];
    if (to != 0 && !seen[to]) {
      seen[to] = true;
      ++kept;
    }
  }
  return kept;
}

// The bold glyph with the gaps between the normal glyph's parts opened again: every inked pixel of `bold`
// belongs to the part whose ink lies nearest, and a pixel that the growth added next to another part's
// pixel is cleared. The strokes keep the bold weight; only where two parts met is ink taken away.
void ReopenGaps(const Scratch& plain, const std::uint8_t* plainLabel, Scratch& bold) {
  constexpr int kReach = 3;  // the growth is a pixel or two: the owner's ink lies this near
  static std::uint8_t owner[kScratchSide * kScratchSide];
  static std::uint8_t cleared[kScratchSide * kScratchSide];
  const int dx = bold.left - plain.left;
  const int dy = bold.top - plain.top;
  const auto plainAt = [&](int x, int y) { return y * plain.w + x; };
  for (int by = 0; by < bold.h; ++by) {
    for (int bx = 0; bx < bold.w; ++bx) {
      std::uint8_t best = 0;
      int bestDistance = kReach + 1;
      for (int y = by + dy - kReach; y <= by + dy + kReach; ++y) {
        for (int x = bx + dx - kReach; x <= bx + dx + kReach; ++x) {
          if (x < 0 || y < 0 || x >= plain.w || y >= plain.h || plainLabel[plainAt(x, y)] == 0) continue;
          const int distance = std::max(std::abs(x - bx - dx), std::abs(y - by - dy));
          if (distance < bestDistance) {
            bestDistance = distance;
            best = plainLabel[plainAt(x, y)];
          }
        }
      }
      owner[by * bold.w + bx] = bold.cov[by * bold.w + bx] != 0 ? best : 0;
    }
  }
  for (int by = 0; by < bold.h; ++by) {
    for (int bx = 0; bx < bold.w; ++bx) {
      const int i = by * bold.w + bx;
      cleared[i] = 0;
      const int px = bx + dx;
      const int py = by + dy;
      const bool plainInk = px >= 0 && py >= 0 && px < plain.w && py < plain.h && plain.cov[plainAt(px, py)] >= kInk;
      if (owner[i] == 0 || plainInk) continue;
      for (int ny = by - 1; ny <= by + 1; ++ny) {
        for (int nx = bx - 1; nx <= bx + 1; ++nx) {
          if (nx < 0 || ny < 0 || nx >= bold.w || ny >= bold.h) continue;
          const std::uint8_t other = owner[ny * bold.w + nx];
          if (other != 0 && other != owner[i]) cleared[i] = 1;
        }
      }
    }
  }
  for (int i = 0; i < bold.w * bold.h; ++i) {
    if (cleared[i] != 0) bold.cov[i] = 0;
  }
}

bool IsKanji(std::uint32_t cp) { return (cp >= 0x3400 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF); }

// Rasterizes cp in `weight` into its set; the glyph index, or -1 (no room, no font).
//
// The bold weight grows every outline by a pixel both ways. In a mark that has separate parts (the dot of
// "！" and "？", a colon, voiced marks) that can close the one-pixel gap between them; there the gaps are
// opened again, so the glyph keeps the weight of its neighbours in a word; only when that cannot keep its
// parts apart is it grown sideways only, when that keeps more of them apart. Kanji keep the full growth:
// their strokes are meant to crowd.
int Rasterize(int weight, std::uint32_t cp) {
  GlyphSet& set = g_sets[weight];
  if (g_face == nullptr || set.glyphs.size() >= 0xFFFE) return -1;
  if (cp >= 0x10000 && set.wideCount >= kWideCapacity) return -1;
  static Scratch chosen;
  static Scratch plain;
  static Scratch sideways;
  static std::uint8_t plainLabel[kScratchSide * kScratchSide];
  int advance = 0;
  Glyph g;
  const FT_Pos grow = weight == 1 ? g_boldStrength : 0;
  if (RenderGlyph(cp, grow, grow, chosen, advance)) {
    if (grow != 0 && !IsKanji(cp) && chosen.w > 0) {
      int unused = 0;
      if (RenderGlyph(cp, 0, 0, plain, unused) && plain.w > 0) {
        const int parts = LabelParts(plain, plainLabel);
        if (parts > 1 && PartsKept(plain, plainLabel, parts, chosen) < parts) {
          static Scratch reopened;
          reopened = chosen;
          ReopenGaps(plain, plainLabel, reopened);
          if (PartsKept(plain, plainLabel, parts, reopened) == parts) {
            chosen = reopened;
          } else if (RenderGlyph(cp, grow, 0, sideways, unused) &&
                     PartsKept(plain, plainLabel, parts, sideways) > PartsKept(plain, plainLabel, parts, chosen)) {
            chosen = sideways;
          }
        }
      }
    }
    g.advance = static_cast<std::int16_t>(advance);
    if (chosen.w > 0) {
      g.w = static_cast<std::uint16_t>(chosen.w);
      g.h = static_cast<std::uint16_t>(chosen.h);
      g.ox = static_cast<std::int16_t>(chosen.left);
      g.oy = static_cast<std::int16_t>(chosen.top);
      g.offset = static_cast<std::uint32_t>(set.arena.size());
      set.arena.insert(set.arena.end(), chosen.cov, chosen.cov + chosen.w * chosen.h);
    }
  } else {
    g.advance = static_cast<std::int16_t>(advance);
  }
  const int index = static_cast<int>(set.glyphs.size());
  set.glyphs.push_back(g);
  if (cp < 0x10000) {
    g_bmpIndex[weight][cp] = static_cast<std::uint16_t>(index + 1);
  } else {
    set.wideCodes[set.wideCount] = cp;
    set.wideIndex[set.wideCount] = index;
    ++set.wideCount;
  }
  return index;
}

int FindGlyph(int weight, std::uint32_t cp) {
  if (cp < 0x10000) return static_cast<int>(g_bmpIndex[weight][cp]) - 1;
  const GlyphSet& set = g_sets[weight];
  for (int i = 0; i < set.wideCount; ++i) {
    if (set.wideCodes[i] == cp) return set.wideIndex[i];
  }
  return -1;
}

const Glyph* GetGlyph(int weight, std::uint32_t cp) {
  int i = FindGlyph(weight, cp);
  if (i < 0) i = Rasterize(weight, cp);
  return i < 0 ? nullptr : &g_sets[weight].glyphs[static_cast<std::size_t>(i)];
}

void EnsureGlyph(int weight, std::uint32_t cp) {
  if (FindGlyph(weight, cp) < 0) Rasterize(weight, cp);
}

// The start-up set of `weight`.
void PrepareWeight(int weight) {
  GlyphSet& set = g_sets[weight];
  if (set.prepared || g_face == nullptr) return;
  set.prepared = true;
  set.glyphs.reserve(kGlyphCapacity);
  set.arena.reserve(kArenaCapacity);
  for (std::uint32_t cp = 0x20; cp <= 0x7E; ++cp) EnsureGlyph(weight, cp);
  for (std::uint32_t cp = 0xFF61; cp <= 0xFF9F; ++cp) EnsureGlyph(weight, cp);  // half-width katakana
  for (std::uint32_t cp = 0x3000; cp <= 0x30FF; ++cp) EnsureGlyph(weight, cp);  // CJK punctuation, kana
  for (std::uint32_t cp = 0xFF01; cp <= 0xFF60; ++cp) EnsureGlyph(weight, cp);  // fullwidth forms
  for (std::uint32_t cp = 0xFFE0; cp <= 0xFFE6; ++cp) EnsureGlyph(weight, cp);
  // Every Shift-JIS double-byte character up to the last JIS level 1 kanji (0x9872): symbols, fullwidth
  // alphanumerics, kana, Greek, Cyrillic, box drawing, the NEC row 13 and the level 1 kanji.
  for (int lead = 0x81; lead <= 0x98; ++lead) {
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      if (((lead << 8) | trail) > 0x9872) break;
      const char sjis[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      char utf8[8];
      if (ShiftJisToUtf8(sjis, 2, utf8, sizeof utf8) <= 0) continue;
      const char* p = utf8;
      EnsureGlyph(weight, NextCodePoint(p));
    }
  }  // Every text of every table (JIS level 2 kanji, Latin letters with accents): a language chosen in the loop
  // finds its glyphs made.
  for (int language = 0; language < ui::LanguageCount(); ++language) {
    for (int id = 0; id < static_cast<int>(ui::TextId::kCount); ++id) {
      const char* text = ui::TextIn(language, static_cast<ui::TextId>(id));
      for (const char* p = text != nullptr ? text : ""; *p != '\0';) {
        const std::uint32_t cp = NextCodePoint(p);
        if (cp >= 0x20) EnsureGlyph(weight, cp);
      }
    }
  }
}

// Draws the coverage of glyph g with its pen at (penX, penY) in `rgb` (already under the brightness).
void BlendGlyph(const GlyphSet& set, const Glyph& g, int penX, int penY, std::uint32_t rgb) {
  const int gx = penX + g.ox;
  const int gy = penY + g.oy;
  if (g.w == 0 || gx >= kScreenWidth || gy >= kScreenHeight || gx + g.w <= 0 || gy + g.h <= 0) return;
  const int x0 = std::max(0, -gx);
  const int y0 = std::max(0, -gy);
  const int x1 = std::min<int>(g.w, kScreenWidth - gx);
  const int y1 = std::min<int>(g.h, kScreenHeight - gy);
  std::uint32_t* canvas = shared_detail::Canvas();
  const std::uint8_t* bitmap = set.arena.data() + g.offset;
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* cov = bitmap + y * g.w + x0;
    std::uint32_t* dst = canvas + (gy + y) * kScreenWidth + gx + x0;
    for (int i = 0; i < x1 - x0; ++i) {
      const std::uint32_t a = cov[i];
      if (a == 0) continue;
      dst[i] = a == 255 ? rgb : shared_detail::BlendPixel(dst[i], rgb, a);
    }
  }
}

// Draws a text line by line in `rgb`, the first line's top-left at (x, y); '\n' starts the next line.
void DrawRun(int x, int y, const char* text, std::uint32_t rgb, int weight) {
  const GlyphSet& set = g_sets[weight];
  int penX = x;
  int penY = y;
  for (const char* p = text; *p != '\0';) {
    const std::uint32_t cp = NextCodePoint(p);
    if (cp == '\n') {
      penX = x;
      penY += g_lineHeight;
      continue;
    }
    if (cp < 0x20) continue;
    const Glyph* g = GetGlyph(weight, cp);
    if (g == nullptr) continue;
    BlendGlyph(set, *g, penX, penY, rgb);
    penX += g->advance;
  }
}

// Draws a text in `rgb`, with a one-pixel ring of `edge` around it first when withEdge.
void DrawWithEdge(int x, int y, const char* text, std::uint32_t rgb, std::uint32_t edge, bool withEdge,
                  int weight) {
  if (g_face == nullptr || text == nullptr) return;
  if (withEdge) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (dx != 0 || dy != 0) DrawRun(x + dx, y + dy, text, edge, weight);
      }
    }
  }
  DrawRun(x, y, text, rgb, weight);
}

}  // namespace

namespace shared_detail {

bool InitText(char* error, int errorSize) {
  auto fail = [&](const char* reason) {
    if (error != nullptr && errorSize > 0) std::snprintf(error, static_cast<std::size_t>(errorSize), "%s", reason);
    ReleaseText();
    return false;
  };
  if (g_face != nullptr) return true;
  char path[1024];
  if (!FindGothicFontFile(path, sizeof path)) return fail("font not found: install fonts-ipafont-gothic");
  if (FT_Init_FreeType(&g_library) != 0) {
    g_library = nullptr;
    return fail("font engine failed to start (FreeType)");
  }
  if (FT_New_Face(g_library, path, 0, &g_face) != 0) {
    g_face = nullptr;
    return fail("font cannot be opened: reinstall fonts-ipafont-gothic");
  }
  if (FT_Set_Pixel_Sizes(g_face, 0, kFontPixels) != 0) return fail("font cannot be sized to 16 pixels");
  const FT_Size_Metrics& m = g_face->size->metrics;
  // The line box is 16 pixels: the baseline sits at the font's ascent within it.
  g_baseline = static_cast<int>((FT_MulFix(g_face->ascender, m.y_scale) + 32) >> 6);
  g_lineHeight = kFontPixels;
  g_boldStrength = FT_MulFix(g_face->units_per_EM, m.y_scale) / 16;  // 1 pixel at 16 pixels
  return true;
}

void ReleaseText() {
  if (g_face != nullptr) FT_Done_Face(g_face);
  g_face = nullptr;
  if (g_library != nullptr) FT_Done_FreeType(g_library);
  g_library = nullptr;
  for (GlyphSet& set : g_sets) {
    std::vector<Glyph>().swap(set.glyphs);
    std::vector<std::uint8_t>().swap(set.arena);
    set.prepared = false;
    set.wideCount = 0;
  }
  std::memset(g_bmpIndex, 0, sizeof g_bmpIndex);
  g_weight = 0;
}

}  // namespace shared_detail

void PrepareTextForLoop() { PrepareWeight(g_weight); }

int SetFontThickness(int thickness) {
  g_weight = thickness >= 7 ? 1 : 0;
  PrepareWeight(g_weight);
  return 0;
}

int DrawText(int x, int y, const char* text, Color color, Color edgeColor) {
  DrawWithEdge(x, y, text, shared_detail::ApplyBrightness(color), shared_detail::ApplyBrightness(edgeColor),
               edgeColor != 0, g_weight);
  return 0;
}

int DrawTextFormat(int x, int y, Color color, const char* format, ...) {
  if (format == nullptr) return 0;
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return DrawText(x, y, buffer, color, 0);
}

int GetTextWidth(const char* text) { return CanvasTextWidth(text); }

void DrawCanvasText(int x, int y, const char* utf8, std::uint32_t color) {
  DrawWithEdge(x, y, utf8, color & 0x00FFFFFFu, 0, false, g_weight);
}

int CanvasTextWidth(const char* utf8) {
  if (g_face == nullptr || utf8 == nullptr) return 0;
  int width = 0;
  int line = 0;
  for (const char* p = utf8; *p != '\0';) {
    const std::uint32_t cp = NextCodePoint(p);
    if (cp == '\n') {
      line = 0;
      continue;
    }
    if (cp < 0x20) continue;
    const Glyph* g = GetGlyph(g_weight, cp);
    if (g != nullptr) line += g->advance;
    width = std::max(width, line);
  }
  return width;
}

void PrepareGlyphs(const char* utf8) {
  if (g_face == nullptr || utf8 == nullptr) return;
  for (const char* p = utf8; *p != '\0';) {
    const std::uint32_t cp = NextCodePoint(p);
    if (cp >= 0x20) EnsureGlyph(g_weight, cp);
  }
}
