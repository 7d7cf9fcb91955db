// What the line input takes from typed text, the same for the window's keyboard and for scripted answers.
#include <cstring>

#include "common/text_encoding.h"
#include "ui/text_layout.h"

int TypedCharacterBytes(const char* utf8) {
  const unsigned char first = static_cast<unsigned char>(utf8[0]);
  // Control characters (a tab, a newline, delete) would end up in a file name.
  if (first < 0x20 || first == 0x7F) return -1;
  return ShiftJisLength(utf8);
}

void KeepTypeableCharacters(char* utf8) {
  char* out = utf8;
  for (const char* p = utf8; *p != '\0';) {
    int n = Utf8CharLength(p);
    for (int i = 1; i < n; ++i) {
      if (p[i] == '\0') n = i;
    }
    char one[8] = {};
    std::memcpy(one, p, static_cast<std::size_t>(n));
    if (TypedCharacterBytes(one) >= 0) {
      std::memmove(out, p, static_cast<std::size_t>(n));
      out += n;
    }
    p += n;
  }
  *out = '\0';
}
