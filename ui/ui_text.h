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
// Called by both programs' frames to pick the pictures with words: the code of the language in use ("ja"
// unless SetLanguage chose another), never null. Both backends: the same.
const char* LanguageInUse();

}  // namespace ui
