// Every on-screen word of both programs, looked up by name in the language in use (text/<language>.inc).
#pragma once

namespace ui {

// One name for each text of text/ja.inc, the language that names them all.
enum class TextId : int {
#define NUBERA_TEXT(name, text) k##name,
#include "text/ja.inc"
#undef NUBERA_TEXT
  kCount
};

// Called by both programs' frames and dialogs: the text in the language in use (Japanese unless SetLanguage
// chose another), UTF-8, never null. Allocates nothing. Both backends: the same.
const char* Text(TextId id);
// Called before the frame loop (start-up, tests): the language by its file's name ("ja"). False, and the
// language in use stays, when there is no such table. Texts a language leaves out are shown in Japanese.
bool SetLanguage(const char* language);
// Called by the dumps and the settings: the file name of the language in use ("ja" until SetLanguage chose
// another). Never null.
const char* CurrentLanguage();

// Called by the glyph preparation before the loop and by the tests: the tables themselves. LanguageCode
// gives the file name of table `language` (0 .. LanguageCount() - 1, else null); TextIn its text for `id`,
// null when that table leaves the name out or either number is out of range.
int LanguageCount();
const char* LanguageCode(int language);
// The number of the table of that file name ("ja"), or -1.
int FindLanguage(const char* code);
const char* TextIn(int language, TextId id);

}  // namespace ui
