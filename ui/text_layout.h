// Text layout of the dialogs, the same in both backends: Japanese line breaking and the line input's editing.
#pragma once

// The Shift-JIS bytes one typed character (a zero-terminated UTF-8 character) takes in the line input, or -1
// when the input refuses it: a control character, or one that code page 932 cannot show.
int TypedCharacterBytes(const char* utf8);
// Removes, in place, every character the line input refuses (the scripted answers go through it).
void KeepTypeableCharacters(char* utf8);

namespace ui {

// The line input's text under its limits: maxBytes Shift-JIS bytes and capacity UTF-8 bytes (with the
// terminating zero). Appends each character of `typed` that fits and that code page 932 can show; control
// characters are refused. Returns the number of characters refused.
int AppendTyped(char* text, int capacity, int maxBytes, const char* typed);
// Removes the last UTF-8 character; false when the text is empty.
bool RemoveLastCharacter(char* text);

// Splits a text into lines no wider than maxWidth as measured by `width` (a whole line at a time), at
// newlines and between characters by the rules of Japanese line breaking: no line begins with closing
// punctuation, the prolonged sound mark or a small kana, none ends with an opening bracket, a full stop or
// comma may stand past the width, and words of Latin letters stay whole. In any other language in use, lines
// break only after spaces, which may stand past the width and are left off the line. Of the layouts with the
// fewest lines it takes the one whose lines are closest to even and break at the best places (after
// punctuation or a particle), so no line is a lone tail; only what fits no line is cut where the line is
// full. Called by the message box; allocates nothing. Writes the byte offset and length of each line; returns
// the number of lines (at most maxLines; the rest is dropped).
using TextWidthFn = int (*)(const char* utf8);
int WrapText(const char* text, int maxWidth, TextWidthFn width, int* starts, int* lengths, int maxLines);

}  // namespace ui
