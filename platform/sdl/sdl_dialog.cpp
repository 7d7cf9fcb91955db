// The SDL backend's modal frames: the window's events handed to the ui library's dialogs, their picture shown.
#include <cstring>

#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/shared/shared.h"

namespace sdl_detail {

namespace {

constexpr int kWaitMs = 100;

bool g_textInput = false;
// The text of the last text event, kept until the next call (editing events' own text is freed at once).
char g_eventText[256];

void KeepEventText(const char* text) {
  std::strncpy(g_eventText, text != nullptr ? text : "", sizeof g_eventText - 1);
  g_eventText[sizeof g_eventText - 1] = '\0';
}

int PadButtonOfEvent(const SDL_Event& e) {
  for (int b = 0; b < PadButton::kCount; ++b) {
    if (IsPadEventOfButton(e, e.type, b)) return b;
  }
  return -1;
}

// An SDL event as the dialogs read it; false for events they have no use for.
bool Translate(const SDL_Event& e, ModalEvent* out) {
  SdlState& s = State();
  *out = ModalEvent{};
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Alt+Return and the like are the window's own.
      if (e.type == SDL_KEYDOWN && s.sdlSwallowed[e.key.keysym.scancode] != 0) return false;
      const int key = PlatformKeyOf(e.key.keysym.scancode);
      if (key == 0) return false;
      out->kind = e.type == SDL_KEYDOWN ? ModalEventKind::kKeyDown : ModalEventKind::kKeyUp;
      out->code = key;
      out->repeat = e.key.repeat != 0;
      out->shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
      return true;
    }
    case SDL_TEXTINPUT:
      KeepEventText(e.text.text);
      out->kind = ModalEventKind::kText;
      out->text = g_eventText;
      return true;
    case SDL_TEXTEDITING:
      KeepEventText(e.edit.text);
      out->kind = ModalEventKind::kComposition;
      out->text = g_eventText;
      out->cursor = e.edit.start;
      return true;
    case SDL_TEXTEDITING_EXT:
      KeepEventText(e.editExt.text);
      SDL_free(e.editExt.text);
      out->kind = ModalEventKind::kComposition;
      out->text = g_eventText;
      out->cursor = e.editExt.start;
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      out->code = PadButtonOfEvent(e);
      out->kind = e.type == SDL_CONTROLLERBUTTONDOWN ? ModalEventKind::kPadDown : ModalEventKind::kPadUp;
      return out->code >= 0;
    case SDL_MOUSEWHEEL:
      out->kind = ModalEventKind::kWheel;
      out->code = e.wheel.y > 0 ? -1 : (e.wheel.y < 0 ? 1 : 0);
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT) return false;
      out->kind = e.type == SDL_MOUSEBUTTONDOWN ? ModalEventKind::kMouseDown : ModalEventKind::kMouseUp;
      out->code = e.button.button == SDL_BUTTON_LEFT ? 1 : 2;
      WindowToPicture(s.view, e.button.x, e.button.y, &out->x, &out->y);
      return true;
    default:
      return false;
  }
}

}  // namespace

}  // namespace sdl_detail

using namespace sdl_detail;

const std::uint32_t* BeginModal(bool textInput) {
  SdlState& s = State();
  if (!s.initialized) return nullptr;
  // Presses already queued belong to the frame before the dialog, not to it: they are handled before it opens.
  std::memcpy(s.canvasBackup, CanvasPixels(), sizeof s.canvasBackup);
  PumpEvents();
  g_textInput = textInput;
  if (textInput) SDL_StartTextInput();
  return s.shown;
}

int NextModalEvent(ModalEvent* event) {
  SdlState& s = State();
  if (s.closed) return -1;
  SDL_Event e;
  if (!WaitEvent(&e, kWaitMs)) {
    if (s.needsPresent) Present(CanvasPixels());
    return 0;
  }
  if (s.closed) return -1;
  const bool got = Translate(e, event);
  if (!got && s.needsPresent) Present(CanvasPixels());
  return got ? 1 : 0;
}

int ModalClockMs() { return static_cast<int>(SDL_GetTicks()); }

void PresentModal(int caretX, int caretY) {
  SdlState& s = State();
  if (caretX >= 0 && caretY >= 0) {
    // The input method's candidate window opens just under the caret.
    const View& v = s.view;
    SDL_Rect rect{0, 0, 2 * v.scale, (kCanvasTextHeight + 2) * v.scale};
    PictureToWindow(v, caretX, caretY, &rect.x, &rect.y);
    SDL_SetTextInputRect(&rect);
  }
  Present(CanvasPixels());
}

void EndModal(bool keepPicture) {
  SdlState& s = State();
  if (g_textInput) SDL_StopTextInput();
  g_textInput = false;
  if (keepPicture) {
    // A confirmed line input leaves its last picture on the canvas (the frame's flip shows it) and in the
    // window, where a message box that follows in the same frame opens over it.
    std::memcpy(s.shown, CanvasPixels(), sizeof s.shown);
  } else {
    std::memcpy(CanvasPixels(), s.canvasBackup, sizeof s.canvasBackup);
  }
  Present(s.shown);
  ForgetPresses();
}

bool ScriptedMessageBox() { return false; }
bool ScriptedQuestion(QuestionAnswer*) { return false; }
int ScriptedLineInput(int, char*, int) { return -1; }

void NoteMessageBox(const char*, const char*, MessageIcon) {}

void NoteQuestion(const char*, const char*, QuestionAnswer answer) {
  if (State().recording) recording::Question(answer);
}

void NoteLineInput(int, bool confirmed, const char* text) {
  if (State().recording) recording::LineInput(confirmed, text);
}
