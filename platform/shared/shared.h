// What both backends share beneath platform.h: the 640 x 480 picture every drawing operation writes into,
// the font, and the random generator. platform/shared implements these and, once for both backends, the
// drawing operations of platform.h: ClearScreen, MakeColor, LoadImage, LoadImageSheet, DrawImage,
// SetDrawBrightness, SetFontThickness, DrawText, DrawTextFormat.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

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

// The standing-still picture (DrawHeldPicture): the backends hand over the shown picture when their clock
// begins to stand still, and draw the standing-still picture through the painter the programs set
// (SetStandingStillPainter) while a wait of their own stands still.
void HoldPicture(const std::uint32_t* picture);
void PaintStandingStill();

// The run's language through the programs' LanguageSource (SetLanguageSource). UseLanguage: false when the
// language has no table or no source was set. LanguageInUse: "ja" when no source was set.
bool UseLanguage(const char* code);
const char* LanguageInUse();

// The random generator behind GetRandom: uniform 0..max inclusive, no modulo bias, reproducible by seed.
void SeedRandom(std::uint64_t seed);
int NextRandom(int max);

// ---- Assets that cannot be loaded ----------------------------------------------------------------------
// Called by every loader of both backends (pictures, sounds, music, the start-up music) when a file it was
// given cannot be used: one line on stderr, "nubera platform: cannot load PATH: WHY". Until the frame loop
// begins the name is also kept for the start-up box.
void ReportAssetFailure(const char* path, const char* why);
// Called by both backends' ProcessMessage: start-up has ended, TakeAssetFailures lists no more.
void CloseAssetFailures();
// Called by PlatformInit and the headless reset: nothing reported yet, the box not yet shown.
void ResetAssetFailures();

// ---- Picture headers -------------------------------------------------------------------------------------
// The largest side of a picture the loaders accept: larger than any picture of the programs, small enough
// that decoding one never needs more than 16 MB.
inline constexpr int kMaxPictureSide = 2048;
enum class PictureFormat { kPng, kBmp, kJpeg };
// The format and size of a PNG, BMP or JPEG picture from its header alone. False when the bytes are none of
// these or the header is cut short; a side of 0 or less is no picture either.
bool ReadPictureHeader(const std::uint8_t* data, std::size_t size, PictureFormat* format, int* width, int* height);

// Files waiting for TakeDroppedFile: the SDL backend queues each file dropped on the window, the headless one
// each `drop` line at its frame. False when the path is empty, too long or the queue is full (it is not kept).
// ClearDroppedFiles: the headless reset.
bool QueueDroppedFile(const char* path);
void ClearDroppedFiles();
