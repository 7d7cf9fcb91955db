// The SDL backend's modal dialogs, drawn inside the window over the last shown picture: message box, line input.
#include <cstring>

#include "platform/platform.h"
#include "common/text_encoding.h"
#include "platform/sdl/sdl_internal.h"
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
constexpr std::uint32_t kFieldColor = 0x0C0C0C;
constexpr std::uint32_t kComposingColor = 0xFFE060;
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

void DrawIcon(int cx, int cy, MessageIcon icon) {
  constexpr int kRadius = 14;
  if (icon == MessageIcon::kError) {
    DrawDisc(cx, cy, kRadius, kErrorColor);
    for (int i = -6; i <= 6; ++i) {  // a white cross
      FillCanvasRect(cx + i - 1, cy + i - 1, 3, 3, kTextColor);
      FillCanvasRect(cx + i - 1, cy - i - 1, 3, 3, kTextColor);
    }
  } else {
    DrawDisc(cx, cy, kRadius, kInformationColor);
    FillCanvasRect(cx - 2, cy - 9, 4, 4, kTextColor);  // the dot of an "i"
    FillCanvasRect(cx - 2, cy - 3, 4, 12, kTextColor);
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

// Draws the box over the dimmed last picture; returns the OK button's rectangle.
Rect DrawMessageBox(const char* caption, const char* text, MessageIcon icon, bool buttonDown) {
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
  int width = kPad + kIconSpace + textWidth + kPad;
  if (width < captionWidth + 2 * kPad) width = captionWidth + 2 * kPad;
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

  const Rect button{panel.x + (panel.w - kButtonWidth) / 2, panel.y + panel.h - kPad - kButtonHeight, kButtonWidth,
                    kButtonHeight};
  DrawFrame(button, buttonDown ? kCaptionColor : kButtonColor, kTextColor);
  const char* ok = "OK";
  DrawCanvasText(button.x + (button.w - CanvasTextWidth(ok)) / 2, button.y + (button.h - kCanvasTextHeight) / 2, ok,
                 kTextColor);
  return button;
}

// ---- Line input ----------------------------------------------------------------------------------------------

char g_typed[kInputTextBufferSize];
char g_composing[256];
int g_composingCursor = 0;  // characters into g_composing
char g_measure[kInputTextBufferSize + sizeof g_composing];

// Width of the first `characters` characters of a text.
int PrefixWidth(const char* utf8, int characters) {
  int bytes = 0;
  for (int i = 0; i < characters && utf8[bytes] != '\0'; ++i) bytes += Utf8CharLength(utf8 + bytes);
  if (bytes > static_cast<int>(sizeof g_measure) - 1) bytes = static_cast<int>(sizeof g_measure) - 1;
  std::memcpy(g_measure, utf8, static_cast<std::size_t>(bytes));
  g_measure[bytes] = '\0';
  return CanvasTextWidth(g_measure);
}

void DrawLineInput(int x, int y, int fieldWidth, bool caretOn) {
  SdlState& s = State();
  std::memcpy(CanvasPixels(), s.shown, sizeof s.shown);
  DrawFrame(Rect{x - 4, y - 3, fieldWidth + 8, kCanvasTextHeight + 6}, kFieldColor, kTextColor);
  PrepareGlyphs(g_typed);
  PrepareGlyphs(g_composing);
  DrawCanvasText(x, y, g_typed, kTextColor);
  const int typedWidth = CanvasTextWidth(g_typed);
  int caretX = x + typedWidth;
  if (g_composing[0] != '\0') {
    DrawCanvasText(x + typedWidth, y, g_composing, kComposingColor);
    FillCanvasRect(x + typedWidth, y + kCanvasTextHeight, CanvasTextWidth(g_composing), 1, kComposingColor);
    caretX = x + typedWidth + PrefixWidth(g_composing, g_composingCursor);
  }
  if (caretOn) FillCanvasRect(caretX, y, 2, kCanvasTextHeight, kTextColor);
  // The input method's candidate window opens just under the caret.
  const View& v = s.view;
  SDL_Rect rect{v.offsetX + caretX * v.scale, v.offsetY + y * v.scale, 2 * v.scale,
                (kCanvasTextHeight + 2) * v.scale};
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
  BeginDialog();
  // The box closes when its key (or pad button) comes back up, so the key that closed it is not still held
  // when the program goes on (closing the start-up box with Return must not also pass the title).
  int armedKey = SDL_SCANCODE_UNKNOWN;
  int armedPadButton = -1;
  bool pressedOnButton = false;
  Rect button = DrawMessageBox(caption, text, icon, false);
  Present(CanvasPixels());
  bool done = s.closed;
  while (!done) {
    SDL_Event e;
    if (!WaitEvent(&e, kWaitMs)) {
      if (s.needsPresent) Present(CanvasPixels());
      continue;
    }
    if (s.closed) break;
    if (e.type == SDL_KEYDOWN && e.key.repeat == 0 && IsConfirmKey(e.key.keysym.scancode) &&
        s.sdlSwallowed[e.key.keysym.scancode] == 0) {
      armedKey = e.key.keysym.scancode;
    } else if (e.type == SDL_KEYUP && e.key.keysym.scancode == armedKey) {
      done = true;
    } else if (const int padButton = PadConfirmPressed(e); padButton >= 0) {
      armedPadButton = padButton;
    } else if (armedPadButton >= 0 && IsPadEventOfButton(e, SDL_CONTROLLERBUTTONUP, armedPadButton)) {
      done = true;
    } else if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
      int px = 0;
      int py = 0;
      EventPicturePosition(e.button.x, e.button.y, &px, &py);
      pressedOnButton = button.Contains(px, py);
      if (pressedOnButton) {
        button = DrawMessageBox(caption, text, icon, true);
        Present(CanvasPixels());
      }
    } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT && pressedOnButton) {
      int px = 0;
      int py = 0;
      EventPicturePosition(e.button.x, e.button.y, &px, &py);
      // Like a desktop button: it acts when released over itself.
      done = button.Contains(px, py);
      pressedOnButton = false;
      if (!done) {
        button = DrawMessageBox(caption, text, icon, false);
        Present(CanvasPixels());
      }
    }
    if (s.needsPresent) Present(CanvasPixels());
  }
  EndDialog();
  return 0;
}

int InputText(int x, int y, int maxBytes, char* buffer, int bufferSize, int cancelable) {
  SdlState& s = State();
  if (!s.initialized || buffer == nullptr || bufferSize <= 0) return 0;
  if (maxBytes < 0) maxBytes = 0;
  const int capacity = bufferSize < kInputTextBufferSize ? bufferSize : kInputTextBufferSize;
  g_typed[0] = '\0';
  SetComposing("", 0);
  // A double-byte character is 16 pixels wide, a single-byte one 8: the field holds maxBytes single bytes.
  int fieldWidth = maxBytes * 8 + 2;
  if (fieldWidth > kScreenWidth - x - 4) fieldWidth = kScreenWidth - x - 4;
  if (fieldWidth < 16) fieldWidth = 16;

  BeginDialog();
  SDL_StartTextInput();
  bool caretOn = true;
  Uint32 caretSince = SDL_GetTicks();
  int armedKey = SDL_SCANCODE_UNKNOWN;
  bool padCancelArmed = false;
  DrawLineInput(x, y, fieldWidth, caretOn);
  Present(CanvasPixels());
  int result = 0;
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
            std::memcpy(buffer, g_typed, std::strlen(g_typed) + 1);
            result = 1;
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
  if (result == 1) PrepareGlyphs(buffer);
  EndDialog();
  return result;
}
