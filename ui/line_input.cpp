// The line input's field and its list of choices (ui library): filter, highlight, scrolling and drawing.
#include "ui/line_input.h"

#include <algorithm>
#include <cstring>

#include "common/text_encoding.h"
#include "platform/platform.h"
#include "ui/fit_text.h"
#include "ui/look.h"

namespace {

using ui::kBorderColor;
using ui::kHeadingColor;
using ui::kPanelColor;
using ui::kTextColor;
// Filters a list of choices by the typed text and draws it with the input field. FilterInputList
// writes the indexes of matching entries into shown; highlight and first are positions in shown,
// so reaching an entry takes two steps, through shown and then entries. A new filter therefore
// resets both. The row geometry is shared by drawing, scrolling and hit testing, which keeps a
// click on the row the player sees. Drawing goes straight to the platform's canvas, and two static
// buffers serve for measuring and fitting, so these functions must not run on two threads at once.
constexpr std::uint32_t kDetailColor = ui::kBorderColor;
constexpr std::uint32_t kHighlightColor = ui::kChosenColor;
constexpr std::uint32_t kThumbnailGround = 0x20283C;
constexpr std::uint32_t kFieldColor = 0x0C0C0C;
constexpr std::uint32_t kComposingColor = ui::kFocusColor;

constexpr int kHeadingHeight = 22;
constexpr int kRowHeight = 42;
constexpr int kThumbnailBlock = 2;  // pixels a thumbnail cell takes each way
constexpr int kThumbnailPixels = kInputThumbnailSide * kThumbnailBlock;
constexpr int kPad = 4;

char g_measure[kInputTextBufferSize + 256];
// Holds one text at a time: each must be drawn before the next is fitted.
char g_fitted[kInputTextBufferSize + 256];  // a row's name or detail as drawn

// A row's texts: after the thumbnail, up to the panel's border and padding.
constexpr int kRowTextLeft = 2 + kPad + kThumbnailPixels + 8;

// Bytes of multi-byte UTF-8 characters lie outside A to Z and pass through unchanged.
char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `name` holds `part`, ASCII letters compared in either case; every name holds the empty text.
bool HoldsFolded(const char* name, const char* part) {
  const std::size_t n = std::strlen(name);
  const std::size_t m = std::strlen(part);
  if (m > n) return false;
  for (std::size_t start = 0; start + m <= n; ++start) {
    std::size_t i = 0;
    while (i < m && Folded(name[start + i]) == Folded(part[i])) ++i;
    if (i == m) return true;
  }
  return false;
}

// The cap matches the size of InputListState::shown, so filtering cannot write past its end.
int EntryCount(const InputList& list) {
  if (list.entries == nullptr || list.count < 0) return 0;
  return std::min(list.count, kInputListMaxEntries);
}

// Keeps the highlighted row in view.
void FollowHighlight(InputListState& state) {
  if (state.highlight < 0) return;
  const int rows = InputListRows(state);
  if (state.highlight < state.first) state.first = state.highlight;
  // With 5 rows, first 0 and highlight 7, first becomes 3 and rows 3 to 7 are in view.
  if (state.highlight >= state.first + rows) state.first = state.highlight - rows + 1;
}

int RowTop(const InputList& list, int row) { return list.y + kHeadingHeight + row * kRowHeight; }

void DrawThumbnail(int x, int y, const int* thumbnail) {
  FillCanvasRect(x - 1, y - 1, kThumbnailPixels + 2, kThumbnailPixels + 2, kBorderColor);
  FillCanvasRect(x, y, kThumbnailPixels, kThumbnailPixels, kThumbnailGround);
  if (thumbnail == nullptr) return;
  for (int row = 0; row < kInputThumbnailSide; ++row) {
    for (int column = 0; column < kInputThumbnailSide; ++column) {
      const int handle = thumbnail[row * kInputThumbnailSide + column];
      // A cell without a picture keeps the ground colour filled in above.
      if (handle == kInvalidHandle) continue;
      FillCanvasRect(x + column * kThumbnailBlock, y + row * kThumbnailBlock, kThumbnailBlock, kThumbnailBlock,
                     PictureMeanColor(handle, kThumbnailGround));
    }
  }
}

// Width of the first `characters` characters of a text.
int PrefixWidth(const char* utf8, int characters) {
  // Characters are turned into a byte count first, then that start is copied out, because the
  // width function needs a text ending in zero.
  int bytes = 0;
  for (int i = 0; i < characters && utf8[bytes] != '\0'; ++i) bytes += Utf8CharLength(utf8 + bytes);
  if (bytes > static_cast<int>(sizeof g_measure) - 1) bytes = static_cast<int>(sizeof g_measure) - 1;
  std::memcpy(g_measure, utf8, static_cast<std::size_t>(bytes));
  g_measure[bytes] = '\0';
  return CanvasTextWidth(g_measure);
}

}  // namespace

void StartInputList(InputListState& state, const InputList* list, const char* typed) {
  // Set before filtering, which reads it. Only the pointer is kept, so the list must outlive its
  // use through the state.
  state.list = list;
  FilterInputList(state, typed);
}

void FilterInputList(InputListState& state, const char* typed) {
  state.shownCount = 0;
  state.highlight = -1;
  state.first = 0;
  // Comes after the resets, so a state without a list has shownCount 0 and moving the highlight
  // does nothing.
  if (state.list == nullptr) return;
  const int count = EntryCount(*state.list);
  for (int i = 0; i < count; ++i) {
    const char* name = state.list->entries[i].name;
    // Entries without a name are left out here, which lets HighlightInputListName compare names
    // without a null check.
    if (name != nullptr && HoldsFolded(name, typed != nullptr ? typed : "")) state.shown[state.shownCount++] = i;
  }
}

void MoveInputListHighlight(InputListState& state, int delta) {
  if (state.shownCount == 0 || delta == 0) return;
  if (state.highlight < 0) {
    state.highlight = delta > 0 ? 0 : state.shownCount - 1;
  } else {
    // Only the sign of delta counts: one call moves one row.
    state.highlight = std::clamp(state.highlight + (delta > 0 ? 1 : -1), 0, state.shownCount - 1);
  }
  FollowHighlight(state);
}

void ScrollInputList(InputListState& state, int rows) {
  // The furthest top row: 12 shown entries in 5 rows give 7, and 0 when they all fit.
  const int last = std::max(0, state.shownCount - InputListRows(state));
  // The inner clamp keeps a huge row count from overflowing the sum. The highlight stays where it
  // is, even out of view.
  state.first = std::clamp(state.first + std::clamp(rows, -kInputListMaxEntries, kInputListMaxEntries), 0, last);
}

int InputListTextWidth(const InputList& list) { return list.width - kRowTextLeft - 2 - kPad; }

int InputListRows(const InputListState& state) {
  if (state.list == nullptr) return 0;
  // A panel 200 high has 174 left for rows, which makes 4 whole ones. The minimum of 1 matters to
  // FollowHighlight, which with 0 rows would put first beyond the highlight.
  return std::max(1, (state.list->height - kHeadingHeight - kPad) / kRowHeight);
}

int InputListRowAt(const InputListState& state, int x, int y) {
  if (state.list == nullptr) return -1;
  const InputList& list = *state.list;
  // The heading is ruled out before the division, which rounds toward zero and would count a point
  // just above the rows as row 0.
  if (x < list.x || x >= list.x + list.width || y < RowTop(list, 0)) return -1;
  const int row = (y - RowTop(list, 0)) / kRowHeight;
  // The strip below the last whole row belongs to no entry.
  if (row >= InputListRows(state)) return -1;
  const int index = state.first + row;
  return index < state.shownCount ? index : -1;
}

const char* HighlightedInputListName(const InputListState& state) {
  if (state.list == nullptr || state.highlight < 0 || state.highlight >= state.shownCount) return nullptr;
  return state.list->entries[state.shown[state.highlight]].name;
}

void HighlightInputListName(InputListState& state, const char* name) {
  // Cleared first, so a name that is not shown leaves no highlight. The match is exact, unlike the
  // filter, which ignores ASCII case.
  state.highlight = -1;
  if (state.list == nullptr || name == nullptr) return;
  for (int i = 0; i < state.shownCount; ++i) {
    if (std::strcmp(state.list->entries[state.shown[i]].name, name) == 0) {
      state.highlight = i;
      break;
    }
  }
  FollowHighlight(state);
}

void DrawInputList(const InputListState& state) {
  if (state.list == nullptr) return;
  const InputList& list = *state.list;
  FillCanvasRect(list.x, list.y, list.width, list.height, kBorderColor);
  FillCanvasRect(list.x + 1, list.y + 1, list.width - 2, list.height - 2, kPanelColor);
  FillCanvasRect(list.x + 1, list.y + 1, list.width - 2, kHeadingHeight - 2, kHeadingColor);
  if (list.title != nullptr) DrawCanvasText(list.x + 8, list.y + 3, list.title, kTextColor);

  // Asks whether the list itself is empty, not the filtered result: when the filter lets nothing
  // through, the panel stays blank without emptyText.
  if (EntryCount(list) == 0) {
    if (list.emptyText != nullptr) DrawCanvasText(list.x + 8, RowTop(list, 0) + 8, list.emptyText, kTextColor);
    return;
  }
  const int rows = InputListRows(state);
  for (int row = 0; row < rows && state.first + row < state.shownCount; ++row) {
    const int index = state.first + row;
    const InputListEntry& entry = list.entries[state.shown[index]];
    const int top = RowTop(list, row);
    // Drawn before the thumbnail and texts, which would otherwise be covered.
    if (index == state.highlight) FillCanvasRect(list.x + 2, top, list.width - 4, kRowHeight, kHighlightColor);
    DrawThumbnail(list.x + 2 + kPad, top + (kRowHeight - kThumbnailPixels) / 2, entry.thumbnail);
    const int textX = list.x + kRowTextLeft;
    const int textWidth = InputListTextWidth(list);
    if (entry.name != nullptr) {
      DrawCanvasText(textX, top + 4, ui::FitText(entry.name, textWidth, CanvasTextWidth, g_fitted, sizeof g_fitted),
                     kTextColor);
    }
    if (entry.detail != nullptr) {
      DrawCanvasText(textX, top + 4 + kCanvasTextHeight + 2,
                     ui::FitText(entry.detail, textWidth, CanvasTextWidth, g_fitted, sizeof g_fitted),
                     index == state.highlight ? kTextColor : kDetailColor);
    }
  }
  // More above or below than the panel shows.
  const int arrowX = list.x + list.width - 22;
  if (state.first > 0) DrawCanvasText(arrowX, list.y + 3, "▲", kTextColor);
  if (state.first + rows < state.shownCount) {
    DrawCanvasText(arrowX, list.y + list.height - kCanvasTextHeight - 2, "▼", kTextColor);
  }
}

int InputFieldWidth(int x, int maxBytes) {
  // A double-byte character is 16 pixels wide, a single-byte one 8: the field holds maxBytes single bytes.
  int width = std::max(0, maxBytes) * 8 + 2;
  if (width > kScreenWidth - x - 4) width = kScreenWidth - x - 4;
  // The minimum wins over the picture's edge when x lies too far right. Normally maxBytes 20 gives
  // 162 pixels.
  return std::max(width, 16);
}

int DrawInputField(int x, int y, int fieldWidth, const char* typed, const char* composing, int composingCursor,
                   bool caretOn) {
  FillCanvasRect(x - 4, y - 3, fieldWidth + 8, kCanvasTextHeight + 6, kTextColor);
  FillCanvasRect(x - 3, y - 2, fieldWidth + 6, kCanvasTextHeight + 4, kFieldColor);
  DrawCanvasText(x, y, typed, kTextColor);
  const int typedWidth = CanvasTextWidth(typed);
  // Stands after the typed text unless a composition moves it further right below.
  int caretX = x + typedWidth;
  if (composing != nullptr && composing[0] != '\0') {
    DrawCanvasText(x + typedWidth, y, composing, kComposingColor);
    FillCanvasRect(x + typedWidth, y + kCanvasTextHeight, CanvasTextWidth(composing), 1, kComposingColor);
    caretX = x + typedWidth + PrefixWidth(composing, composingCursor);
  }
  if (caretOn) FillCanvasRect(caretX, y, 2, kCanvasTextHeight, kTextColor);
  return caretX;
}

void DrawConfirmedInput(const std::uint32_t* base, int x, int y, int maxBytes, const char* text,
                        const InputList* list) {
  static InputListState state;
  std::uint32_t* canvas = CanvasPixels();
  // Skipped when base is the canvas itself, since memcpy does not allow overlapping memory.
  if (base != canvas) std::memcpy(canvas, base, sizeof(std::uint32_t) * kScreenWidth * kScreenHeight);
  StartInputList(state, list, text);
  // Must follow StartInputList, which clears the highlight and fills shown, the only entries
  // searched here.
  HighlightInputListName(state, text);
  DrawInputList(state);
  DrawInputField(x, y, InputFieldWidth(x, maxBytes), text, nullptr, 0, false);
}
