// Shift-JIS conversion through iconv. Descriptors are opened once; conversions run before the frame loop
// or inside modal waits only.
#include "common/text_encoding.h"

#include <iconv.h>

#include <cstring>

namespace {

struct Converter {
  iconv_t cd;
  Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Converter() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  // -1 on failure, else bytes written.
  int Run(const char* in, std::size_t inLength, char* out, std::size_t outSize) {
    if (cd == reinterpret_cast<iconv_t>(-1) || outSize == 0) return -1;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in);
    std::size_t srcLeft = inLength;
    char* dst = out;
    std::size_t dstLeft = outSize - 1;
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) return -1;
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

}  // namespace

int Utf8CharLength(const char* s) {
  const unsigned char c = static_cast<unsigned char>(*s);
  int n = 1;
  if (c >= 0xF0 && c < 0xF8) n = 4;
  else if (c >= 0xE0) n = 3;
  else if (c >= 0xC0) n = 2;
  for (int i = 1; i < n; ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 1;
  }
  return n;
}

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
