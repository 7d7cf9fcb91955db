// The SDL backend's modal dialogs, drawn inside the window over the last shown picture: message box,
// question box, line input with its list.
#include <cstring>

#include "common/text_encoding.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/shared/line_input.h"
#include "platform/shared/shared.h"

namespace sdl_detail {

namespace {

constexpr std::uint32_t kPanelColor = 0x1C2333;
constexpr std::uint32_t kBorderColor = 0xA8B4D0;
constexpr std::uint32_t kCaptionColor = 0x2F4F9A;
constexpr std::uint32_t kTextColor = 0xFFFFFF;
constexpr std::uint32_t kButtonColor = 0x3D64BE;
constexpr std::uint32_t kErrorColor = 0xD23C3C;
constexpr std::uint32_t kInformationColor = 0x2F86D6;
constexpr std::uint32_t kQuestionColor = 0x3FA46A;
constexpr std::uint32_t kFocusColor = 0xFFE060;
constexpr int kWaitMs = 100;
constexpr int kCaretBlinkMs = 500;

struct Rect {
  int x, y, w, h;
  bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// The dialog draws on the canvas; the program's half-drawn frame is put aside and comes back afterwards.
// Presses already queued belong to the frame before the dialog, not to it: they are handled before it opens.
void BeginDialog() {
  SdlState& s = State();
  std::memcpy(s.canvasBackup, CanvasPixels(), sizeof s.canvasBackup);
  PumpEvents();
}

void EndDialog() {
  SdlState& s = State();
  std::memcpy(CanvasPixels(), s.canvasBackup, sizeof s.canvasBackup);
  Present(s.shown);
  ForgetPresses();
}

// A confirmed line input leaves its last picture on the canvas (the frame's flip shows it) and in the window,
// where a message box that follows in the same frame opens over it.
void EndDialogKeepingPicture() {
  SdlState& s = State();
  std::memcpy(s.shown, CanvasPixels(), sizeof s.shown);
  Present(s.shown);
  ForgetPresses();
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

// Darkens the picture behind a dialog so the dialog stands out.
void DimCanvas() {
  std::uint32_t* p = CanvasPixels();
  for (int i = 0; i < kPixelCount; ++i) p[i] = (p[i] >> 1) & 0x7F7F7Fu;
}

bool IsConfirmKey(int sc) {
  return sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER || sc == SDL_SCANCODE_SPACE;
}

// The pad button that this event presses among those that close a message box (A, B, START: whichever a
// player reaches for); -1 for any other event.
int PadConfirmPressed(const SDL_Event& e) {
  for (int b : {PadButton::kA, PadButton::kB, PadButton::kStart}) {
    if (IsPadEventOfButton(e, SDL_CONTROLLERBUTTONDOWN, b)) return b;
  }
  return -1;
}

void EventPicturePosition(int wx, int wy, int* px, int* py) { WindowToPicture(State().view, wx, wy, px, py); }

// ---- Message box ---------------------------------------------------------------------------------------------

constexpr int kMaxLines = 16;
constexpr int kMaxTextWidth = 440;
constexpr int kPad = 14;
constexpr int kIconSpace = 28 + 14;
constexpr int kLineHeight = kCanvasTextHeight + 4;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;

char g_line[512];

int LineWidth(const char* utf8) { return CanvasTextWidth(utf8); }

void CopyLine(const char* text, int start, int length) {
  if (length > static_cast<int>(sizeof g_line) - 1) length = static_cast<int>(sizeof g_line) - 1;
  std::memcpy(g_line, text + start, static_cast<std::size_t>(length));
  g_line[length] = '\0';
}

constexpr int kMaxButtons = 3;
constexpr int kButtonGap = 12;
constexpr int kButtonTextPad = 10;  // each side of a label

// A box's buttons, left to right: their labels, the one in focus (-1: none shown) and the one held down.
struct Buttons {
  const char* labels[kMaxButtons];
  int count;
  int focus;
  int pressed;
  Rect rects[kMaxButtons];  // filled by DrawDialogBox
};

// Draws the box over the dimmed last picture and places its buttons, centred along its foot.
void DrawDialogBox(const char* caption, const char* text, DialogIcon icon, Buttons& buttons) {
  SdlState& s = State();
  std::memcpy(CanvasPixels(), s.shown, sizeof s.shown);
  DimCanvas();

  int starts[kMaxLines];
  int lengths[kMaxLines];
  const int lines = WrapText(text, kMaxTextWidth, LineWidth, starts, lengths, kMaxLines);
  int textWidth = 0;
  for (int i = 0; i < lines; ++i) {
    CopyLine(text, starts[i], lengths[i]);
    const int w = CanvasTextWidth(g_line);
    if (w > textWidth) textWidth = w;
  }
  const int captionWidth = CanvasTextWidth(caption);
  // Every button as wide as the widest label needs, and never narrower than OK's.
  int buttonWidth = kButtonWidth;
  for (int i = 0; i < buttons.count; ++i) {
    const int needed = CanvasTextWidth(buttons.labels[i]) + 2 * kButtonTextPad;
    if (needed > buttonWidth) buttonWidth = needed;
  }
  const int buttonsWidth = buttons.count * buttonWidth + (buttons.count - 1) * kButtonGap;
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
  DrawCanvasText(panel.x + kPad, panel.y + 5, caption, kTextColor);

  const int bodyTop = panel.y + captionHeight + kPad;
  DrawIcon(panel.x + kPad + 14, bodyTop + 14, icon);
  const int textTop = bodyTop + (bodyHeight - lines * kLineHeight) / 2 + 2;
  for (int i = 0; i < lines; ++i) {
    CopyLine(text, starts[i], lengths[i]);
    DrawCanvasText(panel.x + kPad + kIconSpace, textTop + i * kLineHeight, g_line, kTextColor);
  }

  const int left = panel.x + (panel.w - buttonsWidth) / 2;
  const int top = panel.y + panel.h - kPad - kButtonHeight;
  for (int i = 0; i < buttons.count; ++i) {
    const Rect button{left + i * (buttonWidth + kButtonGap), top, buttonWidth, kButtonHeight};
    buttons.rects[i] = button;
    if (i == buttons.focus) DrawFrame(Rect{button.x - 2, button.y - 2, button.w + 4, button.h + 4}, kPanelColor, kFocusColor);
    DrawFrame(button, i == buttons.pressed ? kCaptionColor : kButtonColor, kTextColor);
    const char* label = buttons.labels[i];
    DrawCanvasText(button.x + (button.w - CanvasTextWidth(label)) / 2, button.y + (button.h - kCanvasTextHeight) / 2,
                   label, kTextColor);
  }
}

int ButtonAt(const Buttons& buttons, int px, int py) {
  for (int i = 0; i < buttons.count; ++i) {
    if (buttons.rects[i].Contains(px, py)) return i;
  }
  return -1;
}

// Runs a box until a button is chosen: keys act when they come back up, so the key that chose is not still
// held when the program goes on; the mouse chooses a button released over itself, like a desktop button.
// `cancel` is the button Escape chooses (-1: Escape does nothing). A window closed meanwhile gives `cancel`
// (or the last button when there is none).
int RunDialogBox(const char* caption, const char* text, DialogIcon icon, Buttons& buttons, int cancel) {
  SdlState& s = State();
  BeginDialog();
  int armedKey = SDL_SCANCODE_UNKNOWN;
  int armedPadButton = -1;
  DrawDialogBox(caption, text, icon, buttons);
  Present(CanvasPixels());
  int chosen = -1;
  bool done = s.closed;
  while (!done) {
    SDL_Event e;
    if (!WaitEvent(&e, kWaitMs)) {
      if (s.needsPresent) Present(CanvasPixels());
      continue;
    }
    if (s.closed) break;
    bool redraw = false;
    if (e.type == SDL_KEYDOWN && e.key.repeat == 0 && s.sdlSwallowed[e.key.keysym.scancode] == 0) {
      const int sc = e.key.keysym.scancode;
      if (IsConfirmKey(sc) || (sc == SDL_SCANCODE_ESCAPE && cancel >= 0)) {
        armedKey = sc;
      } else if (buttons.count > 1 && (sc == SDL_SCANCODE_LEFT || sc == SDL_SCANCODE_RIGHT || sc == SDL_SCANCODE_TAB)) {
        const bool back = sc == SDL_SCANCODE_LEFT || (e.key.keysym.mod & KMOD_SHIFT) != 0;
        buttons.focus = (buttons.focus + (back ? buttons.count - 1 : 1)) % buttons.count;
        redraw = true;
      }
    } else if (e.type == SDL_KEYUP && e.key.keysym.scancode == armedKey) {
      chosen = armedKey == SDL_SCANCODE_ESCAPE ? cancel : buttons.focus;
      done = true;
    } else if (const int padButton = PadConfirmPressed(e); padButton >= 0) {
      armedPadButton = padButton;
    } else if (armedPadButton >= 0 && IsPadEventOfButton(e, SDL_CONTROLLERBUTTONUP, armedPadButton)) {
      // As with keys, on the way back up; B is the pad's Escape where the box can be cancelled.
      chosen = armedPadButton == PadButton::kB && cancel >= 0 ? cancel : buttons.focus;
      done = true;
    } else if (buttons.count > 1 && (IsPadEventOfButton(e, SDL_CONTROLLERBUTTONDOWN, PadButton::kLeft) ||
                                     IsPadEventOfButton(e, SDL_CONTROLLERBUTTONDOWN, PadButton::kRight))) {
      const bool back = IsPadEventOfButton(e, SDL_CONTROLLERBUTTONDOWN, PadButton::kLeft);
      buttons.focus = (buttons.focus + (back ? buttons.count - 1 : 1)) % buttons.count;
      redraw = true;
    } else if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
      int px = 0;
      int py = 0;
      EventPicturePosition(e.button.x, e.button.y, &px, &py);
      buttons.pressed = ButtonAt(buttons, px, py);
      redraw = buttons.pressed >= 0;
    } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT && buttons.pressed >= 0) {
      int px = 0;
      int py = 0;
      EventPicturePosition(e.button.x, e.button.y, &px, &py);
      if (ButtonAt(buttons, px, py) == buttons.pressed) {
        chosen = buttons.pressed;
        done = true;
      }
      buttons.pressed = -1;
      redraw = !done;
    }
    if (redraw) {
      DrawDialogBox(caption, text, icon, buttons);
      Present(CanvasPixels());
    } else if (s.needsPresent) {
      Present(CanvasPixels());
    }
  }
  EndDialog();
  if (chosen < 0) chosen = cancel >= 0 ? cancel : buttons.count - 1;
  return chosen;
}

// ---- Line input ----------------------------------------------------------------------------------------------

char g_typed[kInputTextBufferSize];
char g_composing[256];
int g_composingCursor = 0;  // characters into g_composing
InputListState g_list;

void DrawLineInput(int x, int y, int fieldWidth, bool caretOn) {
  SdlState& s = State();
  std::memcpy(CanvasPixels(), s.shown, sizeof s.shown);
  DrawInputList(g_list);
  PrepareGlyphs(g_typed);
  PrepareGlyphs(g_composing);
  const int caretX = DrawInputField(x, y, fieldWidth, g_typed, g_composing, g_composingCursor, caretOn);
  // The input method's candidate window opens just under the caret.
  const View& v = s.view;
  SDL_Rect rect{0, 0, 2 * v.scale, (kCanvasTextHeight + 2) * v.scale};
  PictureToWindow(v, caretX, y, &rect.x, &rect.y);
  SDL_SetTextInputRect(&rect);
}

void SetComposing(const char* text, int cursor) {
  std::strncpy(g_composing, text != nullptr ? text : "", sizeof g_composing - 1);
  g_composing[sizeof g_composing - 1] = '\0';
  g_composingCursor = cursor < 0 ? 0 : cursor;
}

}  // namespace

}  // namespace sdl_detail

using namespace sdl_detail;

int ShowMessageBox(const char* caption, const char* text, MessageIcon icon) {
  SdlState& s = State();
  if (!s.initialized) return -1;
  if (caption == nullptr) caption = "";
  if (text == nullptr) text = "";
  PrepareGlyphs(caption);
  PrepareGlyphs(text);
  PrepareGlyphs("OK");
  // The box closes when its key (or pad button) comes back up, so the key that closed it is not still held
  // when the program goes on (closing the start-up box with Return must not also pass the title).
  Buttons buttons{{"OK"}, 1, -1, -1, {}};
  RunDialogBox(caption, text, icon == MessageIcon::kError ? DialogIcon::kError : DialogIcon::kInformation, buttons,
               -1);
  return 0;
}

QuestionAnswer AskQuestion(const char* caption, const char* text) {
  constexpr QuestionAnswer kByButton[] = {QuestionAnswer::kYes, QuestionAnswer::kNo, QuestionAnswer::kCancel};
  SdlState& s = State();
  if (!s.initialized) return QuestionAnswer::kCancel;
  if (caption == nullptr) caption = "";
  if (text == nullptr) text = "";
  PrepareGlyphs(caption);
  PrepareGlyphs(text);
  Buttons buttons{{"はい", "いいえ", "キャンセル"}, 3, 0, -1, {}};
  PrepareGlyphs("はいいえキャンセル");
  const QuestionAnswer answer = kByButton[RunDialogBox(caption, text, DialogIcon::kQuestion, buttons, 2)];
  if (s.recording) recording::Question(answer);
  return answer;
}

int InputText(int x, int y, int maxBytes, char* buffer, int bufferSize, int cancelable, const InputList* list) {
  SdlState& s = State();
  if (!s.initialized || buffer == nullptr || bufferSize <= 0) return 0;
  if (maxBytes < 0) maxBytes = 0;
  const int capacity = bufferSize < kInputTextBufferSize ? bufferSize : kInputTextBufferSize;
  g_typed[0] = '\0';
  SetComposing("", 0);
  StartInputList(g_list, list, g_typed);
  const int fieldWidth = InputFieldWidth(x, maxBytes);

  BeginDialog();
  SDL_StartTextInput();
  bool caretOn = true;
  Uint32 caretSince = SDL_GetTicks();
  int armedKey = SDL_SCANCODE_UNKNOWN;
  bool padCancelArmed = false;
  int armedRow = -1;  // a press on the highlighted entry: released over it, the entry is taken
  DrawLineInput(x, y, fieldWidth, caretOn);
  Present(CanvasPixels());
  bool confirmed = false;
  const char* chosen = nullptr;  // the highlighted entry's name when the input was confirmed
  bool done = s.closed;
  while (!done) {
    SDL_Event e;
    bool redraw = false;
    if (WaitEvent(&e, kWaitMs)) {
      if (s.closed) break;
      switch (e.type) {
        case SDL_TEXTINPUT:
          AppendTyped(g_typed, capacity, maxBytes, e.text.text);
          SetComposing("", 0);
          FilterInputList(g_list, g_typed);
          redraw = true;
          break;
        case SDL_TEXTEDITING:
          SetComposing(e.edit.text, e.edit.start);
          redraw = true;
          break;
        case SDL_TEXTEDITING_EXT:
          SetComposing(e.editExt.text, e.editExt.start);
          SDL_free(e.editExt.text);
          redraw = true;
          break;
        case SDL_KEYDOWN:
          // While the input method composes, these keys are its own; Alt+Return is the window's.
          if (g_composing[0] != '\0' || s.sdlSwallowed[e.key.keysym.scancode] != 0) break;
          if (e.key.keysym.scancode == SDL_SCANCODE_BACKSPACE) {
            redraw = RemoveLastCharacter(g_typed);
            if (redraw) FilterInputList(g_list, g_typed);
          } else if (e.key.keysym.scancode == SDL_SCANCODE_UP || e.key.keysym.scancode == SDL_SCANCODE_DOWN) {
            MoveInputListHighlight(g_list, e.key.keysym.scancode == SDL_SCANCODE_UP ? -1 : 1);
            redraw = true;
          } else if (e.key.repeat == 0 && (e.key.keysym.scancode == SDL_SCANCODE_RETURN ||
                                           e.key.keysym.scancode == SDL_SCANCODE_KP_ENTER)) {
            armedKey = e.key.keysym.scancode;
          } else if (e.key.repeat == 0 && e.key.keysym.scancode == SDL_SCANCODE_ESCAPE && cancelable != 0) {
            done = true;
          }
          break;
        case SDL_KEYUP:
          // Confirmed when Return comes back up, like the message box; Escape cancels at once.
          if (e.key.keysym.scancode == armedKey) {
            chosen = HighlightedInputListName(g_list);
            confirmed = true;
            done = true;
          }
          break;
        case SDL_CONTROLLERBUTTONDOWN:
          padCancelArmed = padCancelArmed || (cancelable != 0 && IsPadEventOfButton(e, e.type, PadButton::kB));
          break;
        case SDL_CONTROLLERBUTTONUP:
          // The pad cannot type; its B cancels, once it is back up so the game does not read it as pressed.
          done = padCancelArmed && IsPadEventOfButton(e, e.type, PadButton::kB);
          break;
        case SDL_MOUSEWHEEL:
          ScrollInputList(g_list, e.wheel.y > 0 ? -1 : (e.wheel.y < 0 ? 1 : 0));
          redraw = true;
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.button == SDL_BUTTON_LEFT) {
            int px = 0;
            int py = 0;
            EventPicturePosition(e.button.x, e.button.y, &px, &py);
            const int row = InputListRowAt(g_list, px, py);
            armedRow = row >= 0 && row == g_list.highlight ? row : -1;
            if (row >= 0) g_list.highlight = row;
            redraw = row >= 0;
          }
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.button == SDL_BUTTON_LEFT && armedRow >= 0) {
            int px = 0;
            int py = 0;
            EventPicturePosition(e.button.x, e.button.y, &px, &py);
            if (InputListRowAt(g_list, px, py) == armedRow) {
              chosen = HighlightedInputListName(g_list);
              confirmed = true;
              done = true;
            }
            armedRow = -1;
          }
          break;
        default:
          break;
      }
    }
    const Uint32 now = SDL_GetTicks();
    if (now - caretSince >= static_cast<Uint32>(kCaretBlinkMs)) {
      caretOn = !caretOn;
      caretSince = now;
      redraw = true;
    }
    if (!done && (redraw || s.needsPresent)) {
      DrawLineInput(x, y, fieldWidth, caretOn);
      Present(CanvasPixels());
    }
  }
  SDL_StopTextInput();
  SetComposing("", 0);
  if (confirmed) {
    // A listed name is taken only when it fits as a typed one would; else the typed text is.
    if (chosen == nullptr || std::strlen(chosen) + 1 > static_cast<std::size_t>(capacity) ||
        ShiftJisLength(chosen) < 0 || ShiftJisLength(chosen) > maxBytes) {
      chosen = g_typed;
    }
    std::memcpy(buffer, chosen, std::strlen(chosen) + 1);
    PrepareGlyphs(buffer);
    DrawConfirmedInput(s.shown, x, y, maxBytes, buffer, list);
    EndDialogKeepingPicture();
  } else {
    EndDialog();
  }
  if (s.recording) recording::LineInput(confirmed, buffer);
  return confirmed ? 1 : 0;
}
