// The headless backend's modal frames: the script answers a dialog at once, or under `dialogs live` the
// dialog runs frame by frame on the script's key, mouse, pad and `type` lines, as in the window.
#include <cstdio>
#include <cstring>

#include "platform/headless/headless_internal.h"
#include "platform/shared/shared.h"

using namespace headless_detail;

namespace {

constexpr int kPixelCount = kScreenWidth * kScreenHeight;
// One frame's changes at most: every key and its character, both buttons, every pad button, the `type` lines.
constexpr int kMaxEvents = 2 * 256 + 2 + PadButton::kCount + 64;

alignas(64) std::uint32_t g_canvasBackup[kPixelCount];
alignas(64) std::uint32_t g_base[kPixelCount];

// The state the dialog has seen: each frame's changes to it become its events.
struct Seen {
  std::uint8_t keys[256];
  int mouseButtons;
  std::uint8_t pad[PadButton::kCount];
};
Seen g_seen;
ModalEvent g_events[kMaxEvents];
int g_eventCount = 0;
int g_nextEvent = 0;
bool g_frameIdle = false;  // the frame's events are handed over; the next call ends the frame
bool g_textInput = false;  // the keyboard types: a key line types its character, as a keyboard without an input
                           // method does in the window

// The character a key types on a US keyboard, plain and with Shift; 0: none.
struct KeyCharacters {
  int key;
  char plain, shifted;
};
constexpr KeyCharacters kKeyCharacters[] = {
    {0x02, '1', '!'}, {0x03, '2', '@'}, {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'}, {0x07, '6', '^'},
    {0x08, '7', '&'}, {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'}, {0x0C, '-', '_'}, {0x0D, '=', '+'},
    {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'}, {0x13, 'r', 'R'}, {0x14, 't', 'T'}, {0x15, 'y', 'Y'},
    {0x16, 'u', 'U'}, {0x17, 'i', 'I'}, {0x18, 'o', 'O'}, {0x19, 'p', 'P'}, {0x1A, '[', '{'}, {0x1B, ']', '}'},
    {0x1E, 'a', 'A'}, {0x1F, 's', 'S'}, {0x20, 'd', 'D'}, {0x21, 'f', 'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
    {0x24, 'j', 'J'}, {0x25, 'k', 'K'}, {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'}, {0x29, '`', '~'},
    {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'}, {0x2F, 'v', 'V'}, {0x30, 'b', 'B'},
    {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'}, {0x34, '.', '>'}, {0x35, '/', '?'}, {0x39, ' ', ' '},
};
char g_keyText[kMaxEvents][2];

bool Live() { return g_script.dialogsLiveFrame >= 0 && g_run.frame >= g_script.dialogsLiveFrame; }

void TakeSeen() {
  std::memcpy(g_seen.keys, g_run.keys, sizeof g_seen.keys);
  g_seen.mouseButtons = g_run.mouseButtons;
  std::memcpy(g_seen.pad, g_run.padButtons, sizeof g_seen.pad);
}

// `type` lines of frames already passed were typed where no dialog read them.
void PassTypedBefore(int frame) {
  while (g_run.nextTyped < g_script.typed.size() && g_script.typed[g_run.nextTyped].frame < frame) ++g_run.nextTyped;
}

void Push(ModalEventKind kind, int code) {
  if (g_eventCount >= kMaxEvents) return;
  ModalEvent& e = g_events[g_eventCount++];
  e = ModalEvent{};
  e.kind = kind;
  e.code = code;
  e.x = g_run.mouseX;
  e.y = g_run.mouseY;
  e.shift = g_run.keys[Key::kLeftShift] != 0 || g_run.keys[Key::kRightShift] != 0;
}

// The frame's changes since the dialog last looked, as the window would have sent them: keys, then the
// mouse buttons, the pad and the typed text.
void CollectEvents() {
  g_eventCount = 0;
  g_nextEvent = 0;
  const bool ctrl = g_run.keys[Key::kLeftCtrl] != 0 || g_run.keys[Key::kRightCtrl] != 0;
  for (int key = 1; key < 256; ++key) {
    if (g_run.keys[key] == g_seen.keys[key]) continue;
    const bool down = g_run.keys[key] != 0;
    Push(down ? ModalEventKind::kKeyDown : ModalEventKind::kKeyUp, key);
    if (!down || !g_textInput || ctrl) continue;
    for (const KeyCharacters& k : kKeyCharacters) {
      if (k.key != key || g_eventCount >= kMaxEvents) continue;
      const bool shift = g_events[g_eventCount - 1].shift;
      g_keyText[g_eventCount][0] = shift ? k.shifted : k.plain;
      g_keyText[g_eventCount][1] = '\0';
      Push(ModalEventKind::kText, 0);
      g_events[g_eventCount - 1].text = g_keyText[g_eventCount - 1];
    }
  }
  for (int bit = 1; bit <= 2; ++bit) {
    if ((g_run.mouseButtons & bit) != (g_seen.mouseButtons & bit)) {
      Push((g_run.mouseButtons & bit) != 0 ? ModalEventKind::kMouseDown : ModalEventKind::kMouseUp, bit);
    }
  }
  for (int b = 0; b < PadButton::kCount; ++b) {
    if (g_run.padButtons[b] != g_seen.pad[b]) {
      Push(g_run.padButtons[b] != 0 ? ModalEventKind::kPadDown : ModalEventKind::kPadUp, b);
    }
  }
  PassTypedBefore(g_run.frame);
  while (g_run.nextTyped < g_script.typed.size() && g_script.typed[g_run.nextTyped].frame == g_run.frame &&
         g_eventCount < kMaxEvents) {
    Push(ModalEventKind::kText, 0);
    g_events[g_eventCount - 1].text = g_script.typed[g_run.nextTyped].text.c_str();
    ++g_run.nextTyped;
  }
  TakeSeen();
}

}  // namespace

const std::uint32_t* BeginModal(bool textInput) {
  g_textInput = textInput;
  std::memcpy(g_canvasBackup, CanvasPixels(), sizeof g_canvasBackup);
  std::memcpy(g_base, HeadlessShownPicture(), sizeof g_base);
  // What is held as the dialog opens was pressed before it.
  TakeSeen();
  PassTypedBefore(g_run.frame + 1);
  g_eventCount = 0;
  g_nextEvent = 0;
  g_frameIdle = false;
  return g_base;
}

int NextModalEvent(ModalEvent* event) {
  if (g_run.closed) return -1;
  if (g_nextEvent < g_eventCount) {
    *event = g_events[g_nextEvent++];
    return 1;
  }
  if (!g_frameIdle) {
    g_frameIdle = true;
    return 0;
  }
  // The frame ends with the dialog's picture shown, and the next one's input arrives.
  FlipScreen();
  if (ProcessMessage() != 0) return -1;
  g_frameIdle = false;
  CollectEvents();
  if (g_nextEvent < g_eventCount) {
    *event = g_events[g_nextEvent++];
    return 1;
  }
  g_frameIdle = true;
  return 0;
}

int ModalClockMs() { return static_cast<int>(static_cast<std::int64_t>(g_run.frame) * 1000 / 60); }

void PresentModal(int, int) {}

void EndModal(bool keepPicture) {
  if (!keepPicture) {
    std::memcpy(CanvasPixels(), g_canvasBackup, sizeof g_canvasBackup);
  } else if (Live()) {
    // Outside `dialogs live` the picture stays as it always was: the answer drawn on the canvas alone.
    KeepShownPicture(CanvasPixels());
  }
}

bool ScriptedMessageBox() { return !Live(); }

bool ScriptedQuestion(QuestionAnswer* answer) {
  if (g_run.nextQuestionAnswer < g_script.questionAnswers.size()) {
    *answer = g_script.questionAnswers[g_run.nextQuestionAnswer];
    ++g_run.nextQuestionAnswer;
    return true;
  }
  if (Live()) return false;
  *answer = QuestionAnswer::kNo;
  return true;
}

int ScriptedLineInput(int cancelable, char* text, int size) {
  const bool haveAnswer = g_run.nextAnswer < g_script.answers.size();
  if (!haveAnswer && Live()) return -1;
  const Answer* answer = haveAnswer ? &g_script.answers[g_run.nextAnswer] : nullptr;
  if (haveAnswer) ++g_run.nextAnswer;
  if (answer == nullptr || answer->cancel) {
    if (cancelable == 0) RunnerError("the script cancels a line input that cannot be cancelled");
    return 0;
  }
  std::snprintf(text, static_cast<std::size_t>(size), "%s", answer->text.c_str());
  return 1;
}

void NoteMessageBox(const char* caption, const char* text, MessageIcon icon) {
  LogMessageBoxEvent(caption, text, icon);
}

void NoteQuestion(const char* caption, const char* text, QuestionAnswer answer) {
  LogQuestionEvent(caption, text, answer);
}

void NoteLineInput(int maxBytes, bool confirmed, const char* text) { LogInputEvent(maxBytes, confirmed, text); }
