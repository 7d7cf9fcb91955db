// The headless backend's modal frames: the script answers a dialog at once, or under `dialogs live` the
// dialog runs frame by frame on the script's key, mouse, pad and `type` lines, as in the window.
#include <cstdio>
#include <cstring>

#include "platform/headless/headless_internal.h"
#include "platform/shared/modal_frame.h"
#include "platform/shared/shared.h"

using namespace headless_detail;

namespace {

constexpr int kPixelCount = kScreenWidth * kScreenHeight;

alignas(64) std::uint32_t g_canvasBackup[kPixelCount];
alignas(64) std::uint32_t g_base[kPixelCount];

ModalSeen g_seen;
ModalFrameEvents g_frameEvents;
int g_nextEvent = 0;
bool g_frameIdle = false;  // the frame's events are handed over; the next call ends the frame
bool g_textInput = false;  // the keyboard types: a key line types its character, as a keyboard without an input
                           // method does in the window

bool Live() { return g_script.dialogsLiveFrame >= 0 && g_run.frame >= g_script.dialogsLiveFrame; }

ModalFrame RunFrame() { return ModalFrame{g_run.keys, g_run.mouseX, g_run.mouseY, g_run.mouseButtons, g_run.padButtons}; }

// `type` lines of frames already passed were typed where no dialog read them.
void PassTypedBefore(int frame) {
  while (g_run.nextTyped < g_script.typed.size() && g_script.typed[g_run.nextTyped].frame < frame) ++g_run.nextTyped;
}

// The frame's changes since the dialog last looked, as the window would have sent them, then its `type` lines.
void CollectEvents() {
  g_nextEvent = 0;
  const ModalFrame now = RunFrame();
  // Under `keys type nothing` the window's text came as `type` lines, whatever the keyboard's layout.
  CollectModalFrameEvents(g_seen, now, g_textInput && !g_script.keysTypeNothing, g_frameEvents);
  PassTypedBefore(g_run.frame);
  while (g_run.nextTyped < g_script.typed.size() && g_script.typed[g_run.nextTyped].frame == g_run.frame &&
         AppendModalFrameText(g_frameEvents, now, g_script.typed[g_run.nextTyped].text.c_str())) {
    ++g_run.nextTyped;
  }
}

}  // namespace

const std::uint32_t* BeginModal(bool textInput) {
  g_textInput = textInput;
  std::memcpy(g_canvasBackup, CanvasPixels(), sizeof g_canvasBackup);
  std::memcpy(g_base, HeadlessShownPicture(), sizeof g_base);
  // What is held as the dialog opens was pressed before it.
  TakeModalSeen(g_seen, RunFrame());
  PassTypedBefore(g_run.frame + 1);
  g_frameEvents.count = 0;
  g_nextEvent = 0;
  g_frameIdle = false;
  return g_base;
}

int NextModalEvent(ModalEvent* event) {
  if (g_run.closed) return -1;
  if (g_nextEvent < g_frameEvents.count) {
    *event = g_frameEvents.events[g_nextEvent++];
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
  if (g_nextEvent < g_frameEvents.count) {
    *event = g_frameEvents.events[g_nextEvent++];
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
