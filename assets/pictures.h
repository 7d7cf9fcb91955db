// Every picture the two programs load, each made by one function from the shared palette.
#pragma once

#include "assets/canvas.h"

namespace art {

// Sizes and layout the programs cut the sheets by.
inline constexpr int kTileSize = 25;
inline constexpr int kPaddleCellWidth = 100, kPaddleCellHeight = 25;
inline constexpr int kPaddleReach[7] = {100, 87, 73, 60, 49, 39, 29};
inline constexpr int kBallSize = 15;
inline constexpr int kSelectBallCell = 100;

Canvas MakeTileSheet();        // burokku01.png, 250 x 250
Canvas MakeTile(int code);     // one 25 x 25 cell of the tile sheet
Canvas MakePaddleSheet();      // zibunn.png, 100 x 200
Canvas MakeBallSheet();        // aitemu02.png, 800 x 800
Canvas MakeSelectRing();       // waku01.png, 100 x 100: the ring around the select ball a gamepad highlights
// The pictures that carry words come in each language; the English ones go under en/ with the same names.
enum class Wording { kJapanese, kEnglish };
// The words of a picture in the given language.
inline const char* Words(Wording wording, const char* japanese, const char* english) {
  return wording == Wording::kEnglish ? english : japanese;
}

Canvas MakeTitlePicture(Wording wording = Wording::kJapanese);     // aitemu01.png
Canvas MakeEndPictures(Wording wording = Wording::kJapanese);      // kuria.png, 640 x 400
Canvas MakeTitleBackground(Wording wording = Wording::kJapanese);  // haikei01.png
Canvas MakeSelectBackground(Wording wording = Wording::kJapanese); // haikei02.png
Canvas MakeEntryBackground(Wording wording = Wording::kJapanese);  // haikei03.png
// senntou01..07.png, stage 1..6, 7 the editor stage
Canvas MakeStageBackground(int stage, Wording wording = Wording::kJapanese);
Canvas MakeEditorBackground(Wording wording = Wording::kJapanese); // edhaikei01.png

// The little ball used in the play field and in decorations.
void DrawSmallBall(Canvas& c, int x, int y);
// A paddle of the given width and height with its top-left at (x, y).
void DrawPaddle(Canvas& c, int x, int y, int width, int height);

}  // namespace art
