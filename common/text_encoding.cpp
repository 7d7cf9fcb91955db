// UTF-8 walking and validation, and Shift-JIS conversion through iconv. Descriptors are opened once;
// conversions run before the frame loop or inside modal waits only.
#include "common/text_encoding.h"

#include <iconv.h>

#include <cstring>

namespace {

// Owns one iconv descriptor for one direction. A failed iconv_open leaves it at -1, so every Run
// returns -1 and the destructor has nothing to close.
struct Converter {
  iconv_t cd;
  Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Converter() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  // -1 on failure, else bytes written.
  int Run(const char* in, std::size_t inLength, char* out, std::size_t outSize) {
    if (cd == reinterpret_cast<iconv_t>(-1) || outSize == 0) return -1;
    // The descriptor is shared by all calls, and a run that failed midway may have left conversion
    // state behind; this puts it back to its initial state.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in);
    std::size_t srcLeft = inLength;
    char* dst = out;
    // One byte is held back for the terminating zero: an 8-byte buffer takes at most 7 converted
    // bytes.
    std::size_t dstLeft = outSize - 1;
    // Fails on a character the target lacks, on malformed or cut-off input and on a full buffer.
    // Part of the text may then already be in out, without a terminating zero.
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) return -1;
    // A call without input writes out anything the descriptor still holds, so the returned length
    // covers it.
    if (iconv(cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<std::size_t>(-1)) return -1;
    *dst = '\0';
    return static_cast<int>(dst - out);
  }
};

Converter& ToSjis() {
  static Converter c("CP932", "UTF-8");
  return c;
}
Converter& FromSjis() {
  static Converter c("UTF-8", "CP932");
  return c;
}

// Length and code point of the well-formed UTF-8 character at u (n bytes readable); 0 when there is none.
int DecodeUtf8(const unsigned char* u, std::size_t n, std::uint32_t& cp) {
  if (n == 0) return 0;
  const unsigned char c = u[0];
  int len = 0;
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  // C0 and C1 could only begin overlong two-byte forms, so two-byte characters need no range check
  // below.
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    cp = c & 0x1Fu;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    cp = c & 0x0Fu;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    cp = c & 0x07u;
  } else {
    return 0;
  }
  if (static_cast<std::size_t>(len) > n) return 0;
  for (int k = 1; k < len; ++k) {
    if ((u[k] & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E3 81 82 goes 0x3, 0xC1, 0x3042.
    cp = (cp << 6) | (u[k] & 0x3Fu);
  }
  // The lead byte alone cannot rule these out: E0 80 80 decodes to 0, an overlong form.
  if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
    return 0;
  }
  return len;
}

}  // namespace

int Utf8WellFormedLength(const char* s, std::size_t n) {
  std::uint32_t cp = 0;
  return DecodeUtf8(reinterpret_cast<const unsigned char*>(s), n, cp);
}

bool IsWellFormedUtf8(const char* s, std::size_t n) {
  std::size_t i = 0;
  while (i < n) {
    const int len = Utf8WellFormedLength(s + i, n - i);
    if (len == 0) return false;
    i += static_cast<std::size_t>(len);
  }
  return true;
}

// A character is at most four bytes; strnlen keeps the look-ahead inside the text.
int Utf8CharLength(const char* s) {
  const int len = Utf8WellFormedLength(s, strnlen(s, 4));
  return len > 0 ? len : 1;
}

std::uint32_t NextCodePoint(const char*& s) {
  const auto* u = reinterpret_cast<const unsigned char*>(s);
  std::uint32_t cp = 0;
  const int len = DecodeUtf8(u, strnlen(s, 4), cp);
  // At the terminating zero this branch also steps on, past the end, so a caller must test for the
  // end first.
  if (len == 0) {
    s += 1;
    return u[0];
  }
  s += len;
  return cp;
}

// Converts one character into a scratch buffer just to count its bytes; -1 when it does not
// convert.
static int CharShiftJisLength(const char* s, int utf8Length) {
  char out[8];
  return ToSjis().Run(s, static_cast<std::size_t>(utf8Length), out, sizeof out);
}

int ShiftJisLength(const char* utf8) {
  int total = 0;
  for (const char* p = utf8; *p != '\0';) {
    const int n = Utf8CharLength(p);
    const int b = CharShiftJisLength(p, n);
    if (b < 0) return -1;
    total += b;
    p += n;
  }
  return total;
}

// p stops only between characters, so the cut never splits one. With maxBytes 3 and two
// double-byte characters, the second would make 4, so the text ends after the first and 2 is
// returned.
int TruncateToShiftJisBytes(char* utf8, int maxBytes) {
  int total = 0;
  char* p = utf8;
  while (*p != '\0') {
    const int n = Utf8CharLength(p);
    const int b = CharShiftJisLength(p, n);
    if (b < 0 || total + b > maxBytes) break;
    total += b;
    p += n;
  }
  *p = '\0';
  return total;
}

int Utf8ToShiftJis(const char* utf8, char* out, std::size_t outSize) {
  return ToSjis().Run(utf8, std::strlen(utf8), out, outSize);
}

int ShiftJisToUtf8(const char* sjis, std::size_t sjisLength, char* out, std::size_t outSize) {
  return FromSjis().Run(sjis, sjisLength, out, outSize);
}
