// Escapes control characters of outside text for a terminal.
#include "common/printable_text.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Length of what may be shown as it is at text[i]: a printable ASCII byte, a well-formed UTF-8 sequence of no
// control character, or a byte no terminal takes as a control (a stray 0xA0 to 0xFF); 0 for a control.
std::size_t PrintableSequence(const unsigned char* text, std::size_t size, std::size_t i) {
  const unsigned char c = text[i];
  if (c >= 0x20 && c < 0x7f) return 1;
  if (c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f)) return 0;  // C0, DEL, and C1 as 8-bit bytes
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (c >= 0xc2 && c <= 0xdf) length = 2, code = c & 0x1f;
  else if (c >= 0xe0 && c <= 0xef) length = 3, code = c & 0x0f;
  else if (c >= 0xf0 && c <= 0xf4) length = 4, code = c & 0x07;
  else return 1;
  if (i + length > size) return 1;
  for (std::size_t k = 1; k < length; ++k) {
    if ((text[i + k] & 0xc0) != 0x80) return 1;  // not a sequence: the lead byte alone, then what follows
    code = (code << 6) | (text[i + k] & 0x3f);
  }
  // The C1 controls written in UTF-8 (a terminal may obey U+009B as CSI).
  if (code >= 0x80 && code <= 0x9f) return 0;
  return length;
}

}  // namespace

std::string PrintableText(const char* text, std::size_t size) {
  std::string out;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  for (std::size_t i = 0; i < size;) {
    const std::size_t n = PrintableSequence(bytes, size, i);
    if (n > 0) {
      out.append(text + i, n);
      i += n;
      continue;
    }
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", bytes[i]);
    out += escaped;
    ++i;
  }
  return out;
}

std::string PrintableText(const char* text) { return PrintableText(text, text != nullptr ? std::strlen(text) : 0); }
