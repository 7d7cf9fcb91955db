// Pictures that carry words: each loaded in both languages before the loop, the one of the language in use drawn.
// The English one keeps in memory only the rows where its words differ from the Japanese one.
#pragma once

#include "platform/platform.h"

namespace play {

// The English variant of a picture with words sits beside it in en/, under the same name:
// "イメージパック\\haikei01.png" -> "イメージパック\\en\\haikei01.png". Called by both programs' start-up, before
// the frame loop, after the Japanese picture, whose handle (a sheet: any of its cells) is `japanese`. An English
// file that is not there is no fault: kInvalidHandle (the sheet: -1, nothing filled), no stderr line and nothing
// in the start-up asset report. One that is there but cannot be decoded is reported like any picture.
// Headless: the same.
int LoadEnglishImage(const char* path, int japanese);
int LoadEnglishImageSheet(const char* path, int japanese, int cells, int columns, int rows, int cellWidth,
                          int cellHeight, int* handles);
// Called by both programs' frames: the English handle while English is in use and it loaded, otherwise the
// Japanese one, so a language switch mid-run loads nothing. Allocates nothing.
int PictureInUse(int japanese, int english);

}  // namespace play
