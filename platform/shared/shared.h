// What both backends share beneath platform.h: the 640 x 480 picture every drawing operation writes into,
// the font, and the random generator. platform/shared implements these and, once for both backends, the
// drawing operations of platform.h: ClearScreen, MakeColor, LoadImage, LoadImageSheet, DrawImage,
// SetDrawBrightness, SetFontThickness, DrawText, DrawTextFormat.
#pragma once

#include <cstdint>

// Called by both backends' PlatformInit: opens the font (IPA gothic, 16 pixels) and the picture store. The
// glyphs of every text the programs can show are made before the frame loop (SetFontThickness,
// PrepareTextForLoop), so drawing text allocates nothing in it. On failure: false and a one-line reason in
// `error`.
bool SharedInit(char* error, int errorSize);
// Makes the glyphs of the weight in use, once. Both backends call it from ProcessMessage, so it is done
// before the first frame; SetFontThickness makes its weight's glyphs at once.
void PrepareTextForLoop();
// Releases pictures, glyphs and the font.
void SharedEnd();

// The picture being drawn: XRGB8888, kScreenWidth x kScreenHeight, row by row.
std::uint32_t* CanvasPixels();

// Dialog drawing for the backends (message boxes, the line input), at full brightness.
void FillCanvasRect(int x, int y, int w, int h, std::uint32_t color);
void DrawCanvasText(int x, int y, const char* utf8, std::uint32_t color);
int CanvasTextWidth(const char* utf8);
inline constexpr int kCanvasTextHeight = 16;
// Makes the glyphs of a text ready (a typed name), outside the frame loop (inside a modal wait).
void PrepareGlyphs(const char* utf8);

// The standing-still picture (DrawStandingStill): the backends hand over the shown picture when their clock
// begins to stand still, and draw the dimmed copy themselves while a wait stands still.
void HoldPicture(const std::uint32_t* picture);
void DrawHeldPicture(bool label);

// The random generator behind GetRandom: uniform 0..max inclusive, no modulo bias, reproducible by seed.
void SeedRandom(std::uint64_t seed);
int NextRandom(int max);
