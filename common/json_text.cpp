// JSON string escaping over the one UTF-8 definition of common/text_encoding.h.
#include "common/json_text.h"

#include <cstdio>
#include <cstring>

#include "common/text_encoding.h"

// Walks the text one character or stray byte at a time and appends each piece, escaped or as it
// is, through put, stopping at the first piece that does not fit.
int FormatJsonString(const char* text, char* out, std::size_t outSize) {
  if (out == nullptr || outSize == 0) return -1;
  if (text == nullptr) text = "";
  std::size_t used = 0;
  // Appends n bytes when they fit with the closing quote and the zero still to come.
  auto put = [&](const char* bytes, std::size_t n) {
    // used never exceeds outSize, so the subtraction cannot wrap. With outSize 3 the opening quote
    // just fits (1 + 2), which leaves exactly enough for an empty text.
    if (n + 2 > outSize - used) return false;
    std::memcpy(out + used, bytes, n);
    used += n;
    return true;
  };
  out[0] = '\0';
  if (!put("\"", 1)) return -1;
  std::size_t left = std::strlen(text);
  bool fits = true;
  while (left > 0 && fits) {
    const unsigned char c = static_cast<unsigned char>(*text);
    std::size_t step = 1;
    if (c == '"' || c == '\\') {
      const char escaped[2] = {'\\', static_cast<char>(c)};
      fits = put(escaped, 2);
    } else if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      fits = put(escaped, 6);
    } else {
      const int len = Utf8WellFormedLength(text, left);
      if (len == 0) {
        // step stays 1, so only this byte is replaced and the next is judged afresh.
        fits = put("\xEF\xBF\xBD", 3);
      } else {
        step = static_cast<std::size_t>(len);
        fits = put(text, step);
      }
    }
    text += step;
    left -= step;
  }
  if (!fits) {
    // Leaves the whole pieces written so far, zero-terminated but without a closing quote.
    out[used] = '\0';
    return -1;
  }
  out[used++] = '"';
  out[used] = '\0';
  return static_cast<int>(used);
}
