// UTF-8 <-> Shift-JIS (code page 932). Texts are UTF-8 everywhere but where a byte limit is counted in
// Shift-JIS bytes or the archive format stores Shift-JIS names.
#pragma once

#include <cstddef>

// Shift-JIS length of a UTF-8 text, or -1 when it holds a character that code page 932 cannot show.
int ShiftJisLength(const char* utf8);

// Cuts a UTF-8 text (in place) after its last whole character that keeps it within maxBytes Shift-JIS
// bytes; characters that code page 932 cannot show end the text. Returns the Shift-JIS length kept.
int TruncateToShiftJisBytes(char* utf8, int maxBytes);

// Converts a whole text. Both return the number of bytes written (without the terminating zero, which is
// always written), or -1 when the text does not convert or does not fit.
int Utf8ToShiftJis(const char* utf8, char* out, std::size_t outSize);
int ShiftJisToUtf8(const char* sjis, std::size_t sjisLength, char* out, std::size_t outSize);

// Length in bytes of the UTF-8 character starting at s (1 for a stray byte), for walking texts.
int Utf8CharLength(const char* s);
