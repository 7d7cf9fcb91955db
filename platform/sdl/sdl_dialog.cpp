// The SDL backend's modal frames: the window's events handed to the ui library's dialogs, their picture shown.
#include <cstdint>
#include <cstring>

#include "common/text_encoding.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/shared/modal_frame.h"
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
      if (e.type == SDL_KEYDOWN && s.input.sdlSwallowed[e.key.keysym.scancode] != 0) return false;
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
      WindowToPicture(s.window.view, e.button.x, e.button.y, &out->x, &out->y);
      return true;
    default:
      return false;
  }
}

// ---- Framed dialogs: while recording, a dialog runs frame by frame on each frame's recorded input, as the
// runner runs it under `dialogs live`, so the keys typed into it replay exactly. The recording says `keys type
// nothing`: what the window typed into a line input is handed on as `type` lines, so the keyboard's layout and
// an input method type in the replay what they typed in the window.

constexpr int kTypedBytes = 64;  // an input method's commit is at most 32 bytes a text event

struct Framed {
  bool open = false;  // a dialog runs framed now
  ModalSeen seen;
  ModalFrameEvents events;
  int next = 0;
  bool idle = false;  // the frame's events are handed over; the next call ends the frame
  char typed[kMaxModalFrameTexts][kTypedBytes];  // the window's text of the frame
  int typedCount = 0;
  char handed[kMaxModalFrameTexts][kTypedBytes];  // the texts handed on as `type`, valid through the frame
  int handedCount = 0;
};

Framed g_framed;

bool Framing() { return State().recording.recording; }

ModalFrame RecordedFrame() {
  const RecordedInput& in = State().recording.frameInput;
  return ModalFrame{in.keys, in.mouseX, in.mouseY, in.buttons, in.pad};
}

// The window's text is handed to the dialog and written as a `type` line of this frame.
void HandOn(const char* text, const ModalFrame& now) {
  if (g_framed.handedCount >= kMaxModalFrameTexts) return;
  const int slot = g_framed.handedCount++;
  std::strncpy(g_framed.handed[slot], text, kTypedBytes - 1);
  g_framed.handed[slot][kTypedBytes - 1] = '\0';
  if (!AppendModalFrameText(g_framed.events, now, g_framed.handed[slot])) return;
  State().recording.recorder.typed(State().recording.frame, g_framed.handed[slot]);
}

// The frame's events: what the recorded input changed (its keys typing nothing), then the window's text.
void CollectFramedEvents() {
  Framed& f = g_framed;
  const ModalFrame now = RecordedFrame();
  CollectModalFrameEvents(f.seen, now, false, f.events);
  f.handedCount = 0;
  for (int i = 0; i < f.typedCount; ++i) HandOn(f.typed[i], now);
  f.typedCount = 0;
}

}  // namespace

void KeepFramedTyping(const char* text) {
  Framed& f = g_framed;
  if (!f.open || !g_textInput || text == nullptr || f.typedCount >= kMaxModalFrameTexts) return;
  // What the line input would refuse anyway, and what a script line cannot hold, is not typed at all.
  const std::size_t n = std::strlen(text);
  if (n == 0 || n >= kTypedBytes || !IsWellFormedUtf8(text, n)) return;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < ' ' || c == 0x7F) return;
  }
  std::memcpy(f.typed[f.typedCount++], text, n + 1);
}

}  // namespace sdl_detail

using namespace sdl_detail;

namespace {

const std::uint32_t* BeginFramed(bool textInput) {
  SdlPictureState& pic = State().picture;
  Framed& f = g_framed;
  std::memcpy(pic.canvasBackup, CanvasPixels(), sizeof pic.canvasBackup);
  g_textInput = textInput;
  if (textInput) SDL_StartTextInput();
  f.open = true;
  // What is held as the dialog opens was pressed before it.
  TakeModalSeen(f.seen, RecordedFrame());
  f.events.count = 0;
  f.next = 0;
  f.idle = false;
  f.typedCount = 0;
  return pic.shown;
}

int NextFramedEvent(ModalEvent* event) {
  SdlRunState& run = State().run;
  Framed& f = g_framed;
  if (run.closed) return -1;
  if (f.next < f.events.count) {
    *event = f.events.events[f.next++];
    return 1;
  }
  if (!f.idle) {
    f.idle = true;
    return 0;
  }
  // The frame ends with the dialog's picture shown, on the frames' schedule; the next one's input is read
  // and recorded as any frame's.
  FlipScreen();
  if (ProcessMessage() != 0) return -1;
  f.idle = false;
  f.next = 0;
  CollectFramedEvents();
  if (f.next < f.events.count) {
    *event = f.events.events[f.next++];
    return 1;
  }
  f.idle = true;
  return 0;
}

}  // namespace

const std::uint32_t* BeginModal(bool textInput) {
  SdlState& s = State();
  if (!s.run.initialized) return nullptr;
  if (Framing()) return BeginFramed(textInput);
  // Presses already queued belong to the frame before the dialog, not to it: they are handled before it opens.
  std::memcpy(s.picture.canvasBackup, CanvasPixels(), sizeof s.picture.canvasBackup);
  PumpEvents();
  g_textInput = textInput;
  if (textInput) SDL_StartTextInput();
  return s.picture.shown;
}

int NextModalEvent(ModalEvent* event) {
  SdlState& s = State();
  if (Framing()) return NextFramedEvent(event);
  if (s.run.closed) return -1;
  SDL_Event e;
  if (!WaitEvent(&e, kWaitMs)) {
    if (s.window.needsPresent) Present(CanvasPixels());
    return 0;
  }
  if (s.run.closed) return -1;
  const bool got = Translate(e, event);
  if (!got && s.window.needsPresent) Present(CanvasPixels());
  return got ? 1 : 0;
}

int ModalClockMs() {
  // A recorded dialog's caret blinks by its frames, as in the runner.
  if (Framing()) return static_cast<int>(static_cast<std::int64_t>(State().recording.frame) * 1000 / 60);
  return static_cast<int>(SDL_GetTicks());
}

void PresentModal(int caretX, int caretY) {
  SdlWindowState& win = State().window;
  if (caretX >= 0 && caretY >= 0) {
    // The input method's candidate window opens just under the caret.
    const View& v = win.view;
    SDL_Rect rect{0, 0, 2 * v.scale, (kCanvasTextHeight + 2) * v.scale};
    PictureToWindow(v, caretX, caretY, &rect.x, &rect.y);
    SDL_SetTextInputRect(&rect);
  }
  Present(CanvasPixels());
}

void EndModal(bool keepPicture) {
  SdlPictureState& pic = State().picture;
  if (g_textInput) SDL_StopTextInput();
  g_textInput = false;
  if (keepPicture) {
    // A confirmed line input leaves its last picture on the canvas (the frame's flip shows it) and in the
    // window, where a message box that follows in the same frame opens over it.
    std::memcpy(pic.shown, CanvasPixels(), sizeof pic.shown);
  } else {
    std::memcpy(CanvasPixels(), pic.canvasBackup, sizeof pic.canvasBackup);
  }
  Present(pic.shown);
  // A framed dialog read the window only at frame boundaries: what it left pressed is the next frame's news.
  if (g_framed.open) {
    g_framed.open = false;
    g_framed.typedCount = 0;
    return;
  }
  ForgetPresses();
}

bool ScriptedMessageBox() { return false; }
bool ScriptedQuestion(QuestionAnswer*) { return false; }
int ScriptedLineInput(int, char*, int) { return -1; }

void NoteMessageBox(const char*, const char*, MessageIcon) {}

// A recording's dialogs run framed: their keys are recorded, never their answers.
void NoteQuestion(const char*, const char*, QuestionAnswer) {}
void NoteLineInput(int, bool, const char*) {}
