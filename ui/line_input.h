// The line input's picture, drawn the same by both backends: the field and the list of choices beside it,
// with the list's filter, highlight and scrolling. Nothing here allocates.
#pragma once

#include <cstdint>

#include "ui/dialog.h"

// Which entries the typed text lets through, which one is highlighted and which rows are in view.
struct InputListState {
  const InputList* list;             // nullptr: the input has no list
  int shown[kInputListMaxEntries];   // entry indexes passing the filter, in the list's order
  int shownCount;
  int highlight;                     // index into shown, or -1
  int first;                         // index into shown of the top row in view
};

// Called when a line input opens: the list (or nullptr) filtered by the text it starts with.
void StartInputList(InputListState& state, const InputList* list, const char* typed);
// The typed text changed: the entries whose name holds it (ASCII letters in either case), no highlight,
// the view back at the top.
void FilterInputList(InputListState& state, const char* typed);
// Up (-1) / Down (+1): from no highlight Down takes the first entry and Up the last; the ends stop it.
// The view follows the highlight.
void MoveInputListHighlight(InputListState& state, int delta);
// The mouse wheel: rows up (negative) or down, within the list.
void ScrollInputList(InputListState& state, int rows);
// Rows the panel has room for (at least 1 when the list has a panel at all).
int InputListRows(const InputListState& state);
// The shown entry (index into shown) whose row holds the point (picture pixels), or -1.
int InputListRowAt(const InputListState& state, int x, int y);
// The name of the highlighted entry, or nullptr.
const char* HighlightedInputListName(const InputListState& state);
// Highlights the first shown entry named exactly `name` (none when there is no such entry).
void HighlightInputListName(InputListState& state, const char* name);
// The panel onto the canvas, at full brightness. A name or detail wider than its row is shortened with an
// ellipsis (ui::FitText).
void DrawInputList(const InputListState& state);
// Called by a caller making an entry's detail from several names (the editor's set import): the pixels a
// row's name and detail may take, as DrawCanvasText measures them.
int InputListTextWidth(const InputList& list);

// Width of the field of an input at x of maxBytes bytes: one half-width character a byte, within the picture.
int InputFieldWidth(int x, int maxBytes);
// The field onto the canvas: its frame, the typed text, the input method's composition (underlined, its
// cursor `composingCursor` characters in) and the caret when caretOn. Returns the caret's x.
int DrawInputField(int x, int y, int fieldWidth, const char* typed, const char* composing, int composingCursor,
                   bool caretOn);

// What a confirmed input leaves on the canvas: `base` (the picture shown while it was open), the list
// filtered by the stored text with the entry of that name highlighted, and the field holding the text.
void DrawConfirmedInput(const std::uint32_t* base, int x, int y, int maxBytes, const char* text,
                        const InputList* list);
