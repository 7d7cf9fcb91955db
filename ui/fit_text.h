// Names in places of fixed width: a set's title, author or file name, a stage's name in a list. What does not
// fit is shortened at a whole character and ends with the string tables' ellipsis. The same in both backends.
#pragma once

#include "ui/text_layout.h"

namespace ui {

// Called by every screen that draws a name where its width is bounded (the editor's set panel, the set lists,
// the line input's list): `text` when it is at most maxWidth pixels wide as `width` measures it, else its
// longest start that fits with the ellipsis after it (spaces before the ellipsis dropped; only the ellipsis,
// or nothing, when not even one character fits). Writes into out (outSize bytes, the zero included; the text
// is also cut to fit them) and returns out. Allocates nothing.
const char* FitText(const char* text, int maxWidth, TextWidthFn width, char* out, int outSize);

// Two names on one line (a title and its author) sharing maxWidth pixels: one that fits in half keeps its
// width whole and the other may take the rest; otherwise each gets half. Each is fitted as FitText does.
void FitTwoTexts(const char* first, const char* second, int maxWidth, TextWidthFn width, char* firstOut,
                 int firstSize, char* secondOut, int secondSize);

}  // namespace ui
