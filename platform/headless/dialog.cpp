// Line input and message boxes of the headless backend: answered at once from the script, and logged.
#include <cstdio>
#include <cstring>

#include "common/text_encoding.h"
#include "platform/headless/headless_internal.h"
#include "platform/shared/line_input.h"
#include "platform/shared/shared.h"

using namespace headless_detail;

namespace {

// Room for any script text (lines are at most 4096 bytes) before it is cut to the input's limit.
char g_typed[4097];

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

int InputText(int x, int y, int maxBytes, char* buffer, int bufferSize, int cancelable, const InputList* list) {
  const bool haveAnswer = g_run.nextAnswer < g_script.answers.size();
  const Answer* answer = haveAnswer ? &g_script.answers[g_run.nextAnswer] : nullptr;
  if (haveAnswer) ++g_run.nextAnswer;
  if (answer == nullptr || answer->cancel) {
    if (cancelable == 0) RunnerError("the script cancels a line input that cannot be cancelled");
    LogInputEvent(maxBytes, false, "");
    return 0;
  }
  std::snprintf(g_typed, sizeof g_typed, "%s", answer->text.c_str());
  // The answer is typed text: what the window's line input refuses (a tab, a character code page 932
  // cannot show) is refused here too, then the text is cut to the limit.
  KeepTypeableCharacters(g_typed);
  TruncateToShiftJisBytes(g_typed, maxBytes < 0 ? 0 : maxBytes);
  if (buffer != nullptr && bufferSize > 0) {
    FitBuffer(g_typed, bufferSize);
    std::memcpy(buffer, g_typed, std::strlen(g_typed) + 1);
  }
  PrepareGlyphs(g_typed);
  // What the window shows once the answer is confirmed, so a screenshot of this frame shows it too.
  DrawConfirmedInput(HeadlessShownPicture(), x, y, maxBytes, g_typed, list);
  LogInputEvent(maxBytes, true, g_typed);
  return 1;
}

int ShowMessageBox(const char* caption, const char* text, MessageIcon icon) {
  LogMessageBoxEvent(caption, text, icon);
  return 0;
}

QuestionAnswer AskQuestion(const char* caption, const char* text) {
  QuestionAnswer answer = QuestionAnswer::kNo;
  if (g_run.nextQuestionAnswer < g_script.questionAnswers.size()) {
    answer = g_script.questionAnswers[g_run.nextQuestionAnswer];
    ++g_run.nextQuestionAnswer;
  }
  LogQuestionEvent(caption != nullptr ? caption : "", text != nullptr ? text : "", answer);
  return answer;
}
