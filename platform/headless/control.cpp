// The random draws of the headless backend and the direct control used by unit tests.
#include <cstdio>

#include "platform/headless/headless_internal.h"
#include "platform/shared/shared.h"

using namespace headless_detail;

// Queued draws are used up in order before the generator takes over; one outside 0..max ends the
// run through RunnerError instead of being clamped.
int GetRandom(int max) {
  if (g_run.nextRand < g_script.rands.size()) {
    const std::int64_t value = g_script.rands[g_run.nextRand];
    ++g_run.nextRand;
    if (value < 0 || value > max) {
      char message[160];
      // nextRand has already moved on, so the first queued draw is reported as 1.
      std::snprintf(message, sizeof message, "rand value %lld (queued draw %zu) is outside 0..%d of its draw",
                    static_cast<long long>(value), g_run.nextRand, max);
      RunnerError(message);
    }
    return static_cast<int>(value);
  }
  return NextRandom(max < 0 ? 0 : max);
}

void HeadlessReset() { ResetAll(); }

void HeadlessQueueRandom(int value) { g_script.rands.push_back(value); }

// Cannot wrap below zero: GetRandom advances nextRand only while it is less than the queue's size.
int HeadlessQueuedRandomCount() { return static_cast<int>(g_script.rands.size() - g_run.nextRand); }

void HeadlessSetKey(int scanCode, bool down) {
  if (scanCode < 0 || scanCode > 255) return;
  g_run.keys[scanCode] = down ? 1 : 0;
}

void HeadlessSetMouse(int x, int y, int buttons) {
  g_run.mouseX = x;
  g_run.mouseY = y;
  g_run.mouseButtons = buttons;
}

void HeadlessSetPadAttached(bool attached) { SetPadAttached(attached); }
void HeadlessSetPadButton(int button, bool down) { SetPadButton(button, down); }
void HeadlessSetPadAxis(int axis, int value) { SetPadAxis(axis, value); }

// With flips and waits zeroed, GetTickMs returns exactly ms, then ms + 16 after one flip (1000 /
// 60), unless the script has `ticks` values for the frame.
void HeadlessSetClock(int ms) {
  g_run.baseMs = ms;
  g_run.flips = 0;
  g_run.waitMs = 0;
}

// Null counts as a confirmed empty text, not as a cancel; both kinds share one queue, so line
// inputs take them in the order queued.
void HeadlessQueueText(const char* utf8) { g_script.answers.push_back({false, utf8 != nullptr ? utf8 : ""}); }

void HeadlessQueueCancel() { g_script.answers.push_back({true, std::string()}); }

void HeadlessQueueAnswer(QuestionAnswer answer) { g_script.questionAnswers.push_back(answer); }
