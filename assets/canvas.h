// An RGBA pixel canvas with the few drawing tools the pictures need: boxes, discs, lines, outlines and text.
#pragma once

#include <string>
#include <vector>

#include "assets/palette.h"

namespace art {

class Canvas {
 public:
  Canvas() = default;
  Canvas(int width, int height, Rgba fill = kClear);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  Rgba Get(int x, int y) const { return Inside(x, y) ? pixels_[Index(x, y)] : kClear; }
  void Set(int x, int y, Rgba c) {
    if (Inside(x, y)) pixels_[Index(x, y)] = c;
  }
  // Source-over blend of c at the given strength (0..1 scales c's alpha).
  void Blend(int x, int y, Rgba c, double strength = 1.0);
  const std::vector<Rgba>& Pixels() const { return pixels_; }

  void FillRect(int x, int y, int w, int h, Rgba c);
  void FrameRect(int x, int y, int w, int h, Rgba c);
  void HLine(int x0, int x1, int y, Rgba c);
  void VLine(int x, int y0, int y1, Rgba c);
  void Line(int x0, int y0, int x1, int y1, Rgba c);
  // Pixels whose centre lies within radius of (cx, cy); centres may sit between pixels.
  void FillDisc(double cx, double cy, double radius, Rgba c);
  void Ring(double cx, double cy, double inner, double outer, Rgba c);
  // A raised box: ink outline, lit top-left edge, shaded bottom-right edge, body of ramp[2].
  void BevelBox(int x, int y, int w, int h, const Ramp& ramp, bool outline = true, int depth = 1);
  // A sunken box for wells and input fields.
  void SunkenBox(int x, int y, int w, int h, const Ramp& ramp);
  // A sphere lit from the top left, dithered to the ramp's shades.
  void ShadedBall(double cx, double cy, double radius, const Ramp& ramp, bool dither = true);
  // Vertical gradient between two colours, dithered so it stays in clean pixels.
  void DitherGradient(int x, int y, int w, int h, Rgba top, Rgba bottom);
  // Rings every opaque shape with a one-pixel ink line on its transparent side (4-neighbours).
  void Outline(Rgba ink = kInk, int x = 0, int y = 0, int w = -1, int h = -1);
  // Alpha-composites src at (x, y).
  void Blit(const Canvas& src, int x, int y);
  // Makes every alpha either 0 or 255 so that sprites keep hard pixel edges.
  void HardenAlpha(int threshold = 128);
  // Copies the region (for sheets and contact sheets).
  Canvas Crop(int x, int y, int w, int h) const;

 private:
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }
  int width_ = 0, height_ = 0;
  std::vector<Rgba> pixels_;
};

// 4x4 ordered-dither threshold in [0, 1) for pixel (x, y).
double Bayer(int x, int y);
Rgba Mix(Rgba a, Rgba b, double t);

// Text in the Japanese gothic face. crisp: one-bit glyph edges for sprites; otherwise smoothed for
// opaque backgrounds. The result is a tight canvas the size the font gives for the text.
Canvas RenderText(const std::string& utf8, int pixelSize, Rgba colour, bool crisp);
// Draws text with its top-left at (x, y); returns its width.
int DrawText(Canvas& target, int x, int y, const std::string& utf8, int pixelSize, Rgba colour, bool crisp = false);
// Width of text in pixels at that size.
int TextWidth(const std::string& utf8, int pixelSize);
// Big lettering: strokes thickened by `bold` pixels, a fill lit from above from the ramp, an ink outline of
// `outline` pixels, an optional rim of `rim` pixels in rimColour with a final ink line, and a drop shadow of
// `shadow` pixels towards the bottom right.
Canvas Lettering(const std::string& utf8, int pixelSize, const Ramp& ramp, int outline, int shadow, int bold = 0,
                 int rim = 0, Rgba rimColour = kPaper);
// Grows every opaque shape by one pixel in all eight directions, in the given colour.
void Dilate(Canvas& c, Rgba colour);
// Opens the gothic face once; false when no face can be found.
bool InitText();
void QuitText();

}  // namespace art
