// Names shortened with an ellipsis to fit their place.
#include "ui/fit_text.h"

#include <algorithm>
#include <cstring>

#include "common/text_encoding.h"
#include "ui/ui_text.h"

namespace ui {

// Cuts names to a pixel width and a buffer size at once, measuring through the caller's width
// function. FitText returns a text that fits unchanged, and otherwise tries ever longer starts
// with the ellipsis attached, using out itself as the trial buffer. FitTwoTexts only divides the
// width and leaves the cutting to FitText.
const char* FitText(const char* text, int maxWidth, TextWidthFn width, char* out, int outSize) {
  if (outSize <= 0) return out;
  out[0] = '\0';
  if (text == nullptr) return out;
  const int length = static_cast<int>(std::strlen(text));
  if (length < outSize && width(text) <= maxWidth) {
    std::memcpy(out, text, static_cast<std::size_t>(length) + 1);
    return out;
  }
  const char* ellipsis = Text(TextId::kEllipsis);
  const int ellipsisLength = static_cast<int>(std::strlen(ellipsis));
  if (ellipsisLength >= outSize) return out;
  // The longest start of whole characters that fits with the ellipsis; widths only grow with more characters.
  int best = -1;
  for (int end = 0; end <= length;) {
    int cut = end;
    while (cut > 0 && text[cut - 1] == ' ') --cut;
    if (cut + ellipsisLength >= outSize) break;
    std::memcpy(out, text, static_cast<std::size_t>(cut));
    std::memcpy(out + cut, ellipsis, static_cast<std::size_t>(ellipsisLength) + 1);
    if (width(out) > maxWidth) break;
    best = cut;
    if (end == length) break;
    // At least one byte forward, so the loop ends; the next line stops a broken last character
    // from leading past the zero.
    end += std::max(1, Utf8CharLength(text + end));
    end = std::min(end, length);
  }
  if (best < 0) {
    // Not even the ellipsis fits.
    out[0] = '\0';
    return out;
  }
  // out may hold the trial that proved too wide, so the best one is built again.
  std::memcpy(out, text, static_cast<std::size_t>(best));
  std::memcpy(out + best, ellipsis, static_cast<std::size_t>(ellipsisLength) + 1);
  return out;
}

void FitTwoTexts(const char* first, const char* second, int maxWidth, TextWidthFn width, char* firstOut,
                 int firstSize, char* secondOut, int secondSize) {
  const int firstWidth = first != nullptr ? width(first) : 0;
  const int secondWidth = second != nullptr ? width(second) : 0;
  const int half = maxWidth / 2;
  int firstMax = half;
  int secondMax = maxWidth - half;
  if (firstWidth + secondWidth <= maxWidth) {
    firstMax = maxWidth;
    secondMax = maxWidth;
  } else if (firstWidth <= half) {
    // With maxWidth 200 and widths 60 and 180, the first stays whole and the second gets 140.
    secondMax = maxWidth - firstWidth;
  } else if (secondWidth <= secondMax) {
    firstMax = maxWidth - secondWidth;
  }
  FitText(first, firstMax, width, firstOut, firstSize);
  FitText(second, secondMax, width, secondOut, secondSize);
}

}  // namespace ui
