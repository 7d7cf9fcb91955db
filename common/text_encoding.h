// UTF-8 texts: walking and checking them, and converting them to and from Shift-JIS (code page 932). Texts are
// UTF-8 everywhere but where a byte limit is counted in Shift-JIS bytes or the archive format stores Shift-JIS names.
#pragma once

#include <cstddef>
#include <cstdint>

// Shift-JIS length of a UTF-8 text, or -1 when it holds a character that code page 932 cannot show.
int ShiftJisLength(const char* utf8);

// Cuts a UTF-8 text (in place) after its last whole character that keeps it within maxBytes Shift-JIS
// bytes; characters that code page 932 cannot show end the text. Returns the Shift-JIS length kept.
int TruncateToShiftJisBytes(char* utf8, int maxBytes);

// Converts a whole text. Both return the number of bytes written (without the terminating zero, which is
// always written), or -1 when the text does not convert or does not fit.
int Utf8ToShiftJis(const char* utf8, char* out, std::size_t outSize);
int ShiftJisToUtf8(const char* sjis, std::size_t sjisLength, char* out, std::size_t outSize);

// ---- UTF-8: the one definition of a character that every walker, validator and escaper uses ----------

// Length of the well-formed UTF-8 character at s, of which n bytes may be read; 0 when the bytes there are
// not one (a stray or missing continuation byte, an overlong form, a surrogate, past U+10FFFF).
int Utf8WellFormedLength(const char* s, std::size_t n);
// True when the n bytes at s are well-formed UTF-8 throughout (a zero byte is a character like any other).
bool IsWellFormedUtf8(const char* s, std::size_t n);
// Length in bytes of the character starting at s in a zero-terminated text, for walking texts: a byte that
// does not start a well-formed character counts as one on its own. Never reaches past the terminating zero.
int Utf8CharLength(const char* s);
// The code point of the character at s (a byte on its own stands for itself); moves s past it.
std::uint32_t NextCodePoint(const char*& s);
