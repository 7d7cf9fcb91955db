// The dialogs of both programs, the same code in both backends: message box, question and line input with its
// stage list. Each is a small state fed one input at a time by the backend's modal frames (platform.h).
#include <cstring>

#include "common/text_encoding.h"
#include "platform/platform.h"
#include "ui/dialog.h"
#include "ui/line_input.h"
#include "ui/look.h"
#include "ui/text_layout.h"
#include "ui/ui_text.h"

namespace {

using ui::kBorderColor;
using ui::kFocusColor;
using ui::kPanelColor;
using ui::kTextColor;
constexpr std::uint32_t kCaptionColor = ui::kHeadingColor;
constexpr std::uint32_t kButtonColor = ui::kChosenColor;
constexpr std::uint32_t kErrorColor = 0xD23C3C;
constexpr std::uint32_t kInformationColor = 0x2F86D6;
constexpr std::uint32_t kQuestionColor = 0x3FA46A;
constexpr int kCaretBlinkMs = 500;
constexpr int kPixelCount = kScreenWidth * kScreenHeight;

// The picture shown when the dialog opened: every picture of the dialog is drawn over it.
alignas(64) std::uint32_t g_base[kPixelCount];

struct Rect {
  int x, y, w, h;
  bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// False without a window to open in.
bool Open(bool textInput) {
  const std::uint32_t* shown = BeginModal(textInput);
  if (shown == nullptr) return false;
  std::memcpy(g_base, shown, sizeof g_base);
  return true;
}

void DrawFrame(const Rect& r, std::uint32_t fill, std::uint32_t border) {
  FillCanvasRect(r.x, r.y, r.w, r.h, border);
  FillCanvasRect(r.x + 1, r.y + 1, r.w - 2, r.h - 2, fill);
}

void DrawDisc(int cx, int cy, int radius, std::uint32_t color) {
  for (int dy = -radius; dy <= radius; ++dy) {
    int half = 0;
    while ((half + 1) * (half + 1) + dy * dy <= radius * radius) ++half;
    FillCanvasRect(cx - half, cy + dy, 2 * half + 1, 1, color);
  }
}

enum class DialogIcon { kError, kInformation, kQuestion };

void DrawIcon(int cx, int cy, DialogIcon icon) {
  constexpr int kRadius = 14;
  if (icon == DialogIcon::kError) {
    DrawDisc(cx, cy, kRadius, kErrorColor);
    for (int i = -6; i <= 6; ++i) {  // a white cross
      FillCanvasRect(cx + i - 1, cy + i - 1, 3, 3, kTextColor);
      FillCanvasRect(cx + i - 1, cy - i - 1, 3, 3, kTextColor);
    }
  } else if (icon == DialogIcon::kInformation) {
    DrawDisc(cx, cy, kRadius, kInformationColor);
    FillCanvasRect(cx - 2, cy - 9, 4, 4, kTextColor);  // the dot of an "i"
    FillCanvasRect(cx - 2, cy - 3, 4, 12, kTextColor);
  } else {
    DrawDisc(cx, cy, kRadius, kQuestionColor);
    // A question mark: the hook, the stem and the dot.
    FillCanvasRect(cx - 5, cy - 9, 10, 3, kTextColor);
    FillCanvasRect(cx - 6, cy - 7, 3, 4, kTextColor);
    FillCanvasRect(cx + 3, cy - 7, 3, 6, kTextColor);
    FillCanvasRect(cx - 1, cy - 2, 5, 3, kTextColor);
    FillCanvasRect(cx - 1, cy, 3, 3, kTextColor);
    FillCanvasRect(cx - 1, cy + 5, 3, 3, kTextColor);
  }
}

// The picture behind a dialog, darkened so the dialog stands out.
void DrawDimmedBase() {
  std::uint32_t* p = CanvasPixels();
  for (int i = 0; i < kPixelCount; ++i) p[i] = (g_base[i] >> 1) & 0x7F7F7Fu;
}

bool IsConfirmKey(int key) { return key == Key::kReturn || key == Key::kKeypadEnter || key == Key::kSpace; }

// ---- Message box and question ----------------------------------------------------------------------------

constexpr int kMaxLines = 16;
constexpr int kMaxTextWidth = 440;
constexpr int kPad = 14;
constexpr int kIconSpace = 28 + 14;
constexpr int kLineHeight = kCanvasTextHeight + 4;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr int kMaxButtons = 3;
constexpr int kButtonGap = 12;
constexpr int kButtonTextPad = 10;  // each side of a label

char g_line[512];

int LineWidth(const char* utf8) { return CanvasTextWidth(utf8); }

void CopyLine(const char* text, int start, int length) {
  if (length > static_cast<int>(sizeof g_line) - 1) length = static_cast<int>(sizeof g_line) - 1;
  std::memcpy(g_line, text + start, static_cast<std::size_t>(length));
  g_line[length] = '\0';
}

// A box: its words, its buttons left to right, the one in focus (-1: none shown) and the one held down, and
// what is armed to choose one when it comes back up.
struct Box {
  const char* caption;
  const char* text;
  DialogIcon icon;
  const char* labels[kMaxButtons];
  int count;
  int focus;
  int pressed;
  int cancel;  // the button Escape and the pad's B choose; -1: they do nothing
  Rect rects[kMaxButtons];  // placed by DrawBox
  int armedKey;
  int armedPadButton;
  int chosen;  // the button chosen; -1: none (a box without focus closed by a key)
  bool done;
};

// Draws the box over the dimmed picture and places its buttons, centred along its foot.
void DrawBox(Box& box) {
  DrawDimmedBase();
  int starts[kMaxLines];
  int lengths[kMaxLines];
  const int lines = ui::WrapText(box.text, kMaxTextWidth, LineWidth, starts, lengths, kMaxLines);
  int textWidth = 0;
  for (int i = 0; i < lines; ++i) {
    CopyLine(box.text, starts[i], lengths[i]);
    const int w = CanvasTextWidth(g_line);
    if (w > textWidth) textWidth = w;
  }
  const int captionWidth = CanvasTextWidth(box.caption);
  // Every button as wide as the widest label needs, and never narrower than OK's.
  int buttonWidth = kButtonWidth;
  for (int i = 0; i < box.count; ++i) {
    const int needed = CanvasTextWidth(box.labels[i]) + 2 * kButtonTextPad;
    if (needed > buttonWidth) buttonWidth = needed;
  }
  const int buttonsWidth = box.count * buttonWidth + (box.count - 1) * kButtonGap;
  int width = kPad + kIconSpace + textWidth + kPad;
  if (width < captionWidth + 2 * kPad) width = captionWidth + 2 * kPad;
  if (width < buttonsWidth + 2 * kPad) width = buttonsWidth + 2 * kPad;
  if (width < 240) width = 240;
  if (width > kScreenWidth - 16) width = kScreenWidth - 16;
  const int captionHeight = kCanvasTextHeight + 10;
  int bodyHeight = lines * kLineHeight;
  if (bodyHeight < 28) bodyHeight = 28;
  int height = captionHeight + kPad + bodyHeight + kPad + kButtonHeight + kPad;
  if (height > kScreenHeight - 16) height = kScreenHeight - 16;
  const Rect panel{(kScreenWidth - width) / 2, (kScreenHeight - height) / 2, width, height};

  DrawFrame(panel, kPanelColor, kBorderColor);
  FillCanvasRect(panel.x + 1, panel.y + 1, panel.w - 2, captionHeight - 1, kCaptionColor);
  DrawCanvasText(panel.x + kPad, panel.y + 5, box.caption, kTextColor);

  const int bodyTop = panel.y + captionHeight + kPad;
  DrawIcon(panel.x + kPad + 14, bodyTop + 14, box.icon);
  const int textTop = bodyTop + (bodyHeight - lines * kLineHeight) / 2 + 2;
  for (int i = 0; i < lines; ++i) {
    CopyLine(box.text, starts[i], lengths[i]);
    DrawCanvasText(panel.x + kPad + kIconSpace, textTop + i * kLineHeight, g_line, kTextColor);
  }

  const int left = panel.x + (panel.w - buttonsWidth) / 2;
  const int top = panel.y + panel.h - kPad - kButtonHeight;
  for (int i = 0; i < box.count; ++i) {
    const Rect button{left + i * (buttonWidth + kButtonGap), top, buttonWidth, kButtonHeight};
    box.rects[i] = button;
    if (i == box.focus) {
      DrawFrame(Rect{button.x - 2, button.y - 2, button.w + 4, button.h + 4}, kPanelColor, kFocusColor);
    }
    DrawFrame(button, i == box.pressed ? kCaptionColor : kButtonColor, kTextColor);
    const char* label = box.labels[i];
    DrawCanvasText(button.x + (button.w - CanvasTextWidth(label)) / 2, button.y + (button.h - kCanvasTextHeight) / 2,
                   label, kTextColor);
  }
}

int ButtonAt(const Box& box, int px, int py) {
  for (int i = 0; i < box.count; ++i) {
    if (box.rects[i].Contains(px, py)) return i;
  }
  return -1;
}

void MoveFocus(Box& box, bool back) { box.focus = (box.focus + (back ? box.count - 1 : 1)) % box.count; }

// One input to a box: keys act when they come back up, so the key that chose is not still held when the
// program goes on; the mouse chooses a button released over itself, like a desktop button. True: redraw.
bool StepBox(Box& box, const ModalEvent& e) {
  switch (e.kind) {
    case ModalEventKind::kKeyDown:
      if (e.repeat) return false;
      if (IsConfirmKey(e.code) || (e.code == Key::kEscape && box.cancel >= 0)) {
        box.armedKey = e.code;
      } else if (box.count > 1 && (e.code == Key::kLeft || e.code == Key::kRight || e.code == Key::kTab)) {
        MoveFocus(box, e.code == Key::kLeft || (e.code == Key::kTab && e.shift));
        return true;
      }
      return false;
    case ModalEventKind::kKeyUp:
      if (box.armedKey != 0 && e.code == box.armedKey) {
        box.chosen = box.armedKey == Key::kEscape ? box.cancel : box.focus;
        box.done = true;
      }
      return false;
    case ModalEventKind::kPadDown:
      if (e.code == PadButton::kA || e.code == PadButton::kB || e.code == PadButton::kStart) {
        box.armedPadButton = e.code;
      } else if (box.count > 1 && (e.code == PadButton::kLeft || e.code == PadButton::kRight)) {
        MoveFocus(box, e.code == PadButton::kLeft);
        return true;
      }
      return false;
    case ModalEventKind::kPadUp:
      // As with keys, on the way back up; B is the pad's Escape where the box can be cancelled.
      if (box.armedPadButton >= 0 && e.code == box.armedPadButton) {
        box.chosen = box.armedPadButton == PadButton::kB && box.cancel >= 0 ? box.cancel : box.focus;
        box.done = true;
      }
      return false;
    case ModalEventKind::kMouseDown:
      if (e.code != 1) return false;
      box.pressed = ButtonAt(box, e.x, e.y);
      return box.pressed >= 0;
    case ModalEventKind::kMouseUp: {
      if (e.code != 1 || box.pressed < 0) return false;
      if (ButtonAt(box, e.x, e.y) == box.pressed) {
        box.chosen = box.pressed;
        box.done = true;
      }
      box.pressed = -1;
      return !box.done;
    }
    default:
      return false;
  }
}

// Runs a box until a button is chosen. A window closed meanwhile gives `cancel` (or the last button when there
// is none).
int RunBox(Box& box) {
  box.armedKey = 0;
  box.armedPadButton = -1;
  box.chosen = -1;
  box.done = false;
  PrepareGlyphs(box.caption);
  PrepareGlyphs(box.text);
  for (int i = 0; i < box.count; ++i) PrepareGlyphs(box.labels[i]);
  if (!Open(false)) return box.cancel >= 0 ? box.cancel : box.count - 1;
  DrawBox(box);
  PresentModal(-1, -1);
  bool closed = false;
  while (!box.done) {
    ModalEvent e;
    const int got = NextModalEvent(&e);
    if (got < 0) {
      closed = true;
      break;
    }
    if (got > 0 && StepBox(box, e) && !box.done) {
      DrawBox(box);
      PresentModal(-1, -1);
    }
  }
  EndModal(false);
  if (closed || box.chosen < 0) return box.cancel >= 0 ? box.cancel : box.count - 1;
  return box.chosen;
}

// ---- Line input ----------------------------------------------------------------------------------------------

struct LineInput {
  int x, y, maxBytes, capacity, fieldWidth;
  bool cancelable;
  char typed[kInputTextBufferSize];
  char composing[256];
  int composingCursor;  // characters into composing
  InputListState list;
  bool caretOn;
  int caretSince;
  int armedKey;          // Return or Escape pressed in the input: it acts when it comes back up
  bool padCancelArmed;
  int armedRow;          // a press on the highlighted entry: released over it, the entry is taken
  bool done, confirmed;
  const char* chosen;    // the highlighted entry's name when the input was confirmed
};

LineInput g_input;

void SetComposing(LineInput& in, const char* text, int cursor) {
  std::strncpy(in.composing, text != nullptr ? text : "", sizeof in.composing - 1);
  in.composing[sizeof in.composing - 1] = '\0';
  in.composingCursor = cursor < 0 ? 0 : cursor;
}

void DrawLineInput(LineInput& in) {
  std::memcpy(CanvasPixels(), g_base, sizeof g_base);
  DrawInputList(in.list);
  PrepareGlyphs(in.typed);
  PrepareGlyphs(in.composing);
  const int caretX =
      DrawInputField(in.x, in.y, in.fieldWidth, in.typed, in.composing, in.composingCursor, in.caretOn);
  PresentModal(caretX, in.y);
}

// One input to the line input. True: redraw.
bool StepLineInput(LineInput& in, const ModalEvent& e) {
  switch (e.kind) {
    case ModalEventKind::kText:
      ui::AppendTyped(in.typed, in.capacity, in.maxBytes, e.text);
      SetComposing(in, "", 0);
      FilterInputList(in.list, in.typed);
      return true;
    case ModalEventKind::kComposition:
      SetComposing(in, e.text, e.cursor);
      return true;
    case ModalEventKind::kKeyDown:
      // While the input method composes, these keys are its own.
      if (in.composing[0] != '\0') return false;
      if (e.code == Key::kBackspace) {
        if (!ui::RemoveLastCharacter(in.typed)) return false;
        FilterInputList(in.list, in.typed);
        return true;
      }
      if (e.code == Key::kUp || e.code == Key::kDown) {
        MoveInputListHighlight(in.list, e.code == Key::kUp ? -1 : 1);
        return true;
      }
      // Return confirms and Escape cancels when they come back up, like the boxes' keys: a key still held
      // when the program goes on would act again there (Escape would end the editor).
      if (!e.repeat && (e.code == Key::kReturn || e.code == Key::kKeypadEnter ||
                        (e.code == Key::kEscape && in.cancelable))) {
        in.armedKey = e.code;
      }
      return false;
    case ModalEventKind::kKeyUp:
      if (in.armedKey != 0 && e.code == in.armedKey) {
        in.done = true;
        if (in.armedKey != Key::kEscape) {
          in.chosen = HighlightedInputListName(in.list);
          in.confirmed = true;
        }
      }
      return false;
    case ModalEventKind::kPadDown:
      in.padCancelArmed = in.padCancelArmed || (in.cancelable && e.code == PadButton::kB);
      return false;
    case ModalEventKind::kPadUp:
      // The pad cannot type; its B cancels, once it is back up so the program does not read it as pressed.
      in.done = in.padCancelArmed && e.code == PadButton::kB;
      return false;
    case ModalEventKind::kWheel:
      ScrollInputList(in.list, e.code > 0 ? 1 : (e.code < 0 ? -1 : 0));
      return true;
    case ModalEventKind::kMouseDown: {
      if (e.code != 1) return false;
      const int row = InputListRowAt(in.list, e.x, e.y);
      in.armedRow = row >= 0 && row == in.list.highlight ? row : -1;
      if (row >= 0) in.list.highlight = row;
      return row >= 0;
    }
    case ModalEventKind::kMouseUp:
      if (e.code != 1 || in.armedRow < 0) return false;
      if (InputListRowAt(in.list, e.x, e.y) == in.armedRow) {
        in.chosen = HighlightedInputListName(in.list);
        in.confirmed = true;
        in.done = true;
      }
      in.armedRow = -1;
      return false;
  }
  return false;
}

// The confirmed text as stored: a listed name is taken only when it fits as a typed one would; else the
// typed text is.
const char* StoredText(const LineInput& in) {
  const char* chosen = in.chosen;
  if (chosen == nullptr || std::strlen(chosen) + 1 > static_cast<std::size_t>(in.capacity) ||
      ShiftJisLength(chosen) < 0 || ShiftJisLength(chosen) > in.maxBytes) {
    chosen = in.typed;
  }
  return chosen;
}

// Room for any scripted answer (script lines are at most 4096 bytes) before it is cut to the input's limit.
char g_scripted[4097];

// Cuts a UTF-8 text so that it and its terminating zero fit `size` bytes, at a character boundary.
void FitBuffer(char* text, int size) {
  int kept = 0;
  int i = 0;
  while (text[i] != '\0') {
    const int len = Utf8CharLength(text + i);
    if (i + len > size - 1) break;
    i += len;
    kept = i;
  }
  text[kept] = '\0';
}

}  // namespace

int ShowMessageBox(const char* caption, const char* text, MessageIcon icon) {
  if (caption == nullptr) caption = "";
  if (text == nullptr) text = "";
  NoteMessageBox(caption, text, icon);
  if (ScriptedMessageBox()) return 0;
  // The box closes when its key (or pad button) comes back up, so the key that closed it is not still held
  // when the program goes on (closing the start-up box with Return must not also pass the title).
  Box box{caption, text, icon == MessageIcon::kError ? DialogIcon::kError : DialogIcon::kInformation,
          {ui::Text(ui::TextId::kButtonOk)}, 1, -1, -1, -1, {}, 0, -1, -1, false};
  RunBox(box);
  return 0;
}

QuestionAnswer AskQuestion(const char* caption, const char* text) {
  constexpr QuestionAnswer kByButton[] = {QuestionAnswer::kYes, QuestionAnswer::kNo, QuestionAnswer::kCancel};
  if (caption == nullptr) caption = "";
  if (text == nullptr) text = "";
  QuestionAnswer answer = QuestionAnswer::kCancel;
  if (!ScriptedQuestion(&answer)) {
    Box box{caption, text, DialogIcon::kQuestion,
            {ui::Text(ui::TextId::kButtonYes), ui::Text(ui::TextId::kButtonNo), ui::Text(ui::TextId::kButtonCancel)},
            3, 0, -1, 2, {}, 0, -1, -1, false};
    answer = kByButton[RunBox(box)];
  }
  NoteQuestion(caption, text, answer);
  return answer;
}

int InputText(int x, int y, int maxBytes, char* buffer, int bufferSize, int cancelable, const InputList* list) {
  const int askedBytes = maxBytes;  // the event log shows the limit as asked
  if (maxBytes < 0) maxBytes = 0;
  const int scripted = ScriptedLineInput(cancelable, g_scripted, static_cast<int>(sizeof g_scripted));
  if (scripted == 0) {
    NoteLineInput(askedBytes, false, "");
    return 0;
  }
  if (scripted > 0) {
    // The answer is typed text: what the window's line input refuses (a tab, a character code page 932
    // cannot show) is refused here too, then the text is cut to the limit.
    KeepTypeableCharacters(g_scripted);
    TruncateToShiftJisBytes(g_scripted, maxBytes);
    if (buffer != nullptr && bufferSize > 0) {
      FitBuffer(g_scripted, bufferSize);
      std::memcpy(buffer, g_scripted, std::strlen(g_scripted) + 1);
    }
    PrepareGlyphs(g_scripted);
    // What the window shows once the answer is confirmed, so a screenshot of this frame shows it too.
    if (const std::uint32_t* shown = BeginModal(false)) {
      DrawConfirmedInput(shown, x, y, maxBytes, g_scripted, list);
      EndModal(true);
    }
    NoteLineInput(askedBytes, true, g_scripted);
    return 1;
  }
  if (buffer == nullptr || bufferSize <= 0) return 0;
  LineInput& in = g_input;
  in = LineInput{};
  in.x = x;
  in.y = y;
  in.maxBytes = maxBytes;
  in.capacity = bufferSize < kInputTextBufferSize ? bufferSize : kInputTextBufferSize;
  in.fieldWidth = InputFieldWidth(x, maxBytes);
  in.cancelable = cancelable != 0;
  in.armedRow = -1;
  in.caretOn = true;
  StartInputList(in.list, list, in.typed);

  if (!Open(true)) return 0;
  in.caretSince = ModalClockMs();
  DrawLineInput(in);
  while (!in.done) {
    ModalEvent e;
    const int got = NextModalEvent(&e);
    if (got < 0) break;
    bool redraw = got > 0 && StepLineInput(in, e);
    const int now = ModalClockMs();
    if (now - in.caretSince >= kCaretBlinkMs) {
      in.caretOn = !in.caretOn;
      in.caretSince = now;
      redraw = true;
    }
    if (!in.done && redraw) DrawLineInput(in);
  }
  SetComposing(in, "", 0);
  if (in.confirmed) {
    const char* stored = StoredText(in);
    std::memmove(buffer, stored, std::strlen(stored) + 1);
    PrepareGlyphs(buffer);
    DrawConfirmedInput(g_base, x, y, maxBytes, buffer, list);
    EndModal(true);
  } else {
    EndModal(false);
  }
  NoteLineInput(askedBytes, in.confirmed, in.confirmed ? buffer : "");
  return in.confirmed ? 1 : 0;
}
