// Reads a replay script: every line checked and turned into the run's queues before the program starts.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "common/printable_text.h"
#include "common/text_encoding.h"
#include "platform/headless/headless_internal.h"
#include "platform/script_names.h"

namespace headless_detail {
namespace {

// Longer lines are refused rather than cut, so a script never means something other than it says.
constexpr std::size_t kMaxLineBytes = 4096;
constexpr std::int64_t kMaxFrame = 2147483647;

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// One line split into words; a quoted word keeps its decoded text and remembers that it was quoted.
struct Word {
  std::string text;
  bool quoted;
};

// Splits a line into words. '#' outside quotes starts a comment. False with a reason on a bad quote.
bool SplitWords(std::string_view line, std::vector<Word>& words, const char*& reason) {
  std::size_t i = 0;
  while (i < line.size()) {
    if (IsSpace(line[i])) {
      ++i;
      continue;
    }
    if (line[i] == '#') break;
    Word word{std::string(), false};
    if (line[i] == '"') {
      word.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char c = line[i];
        if (c == '"') {
          closed = true;
          ++i;
          break;
        }
        if (c == '\\') {
          if (i + 1 >= line.size() || (line[i + 1] != '\\' && line[i + 1] != '"')) {
            reason = "only \\\\ and \\\" may follow a backslash inside quotes";
            return false;
          }
          word.text.push_back(line[i + 1]);
          i += 2;
          continue;
        }
        word.text.push_back(c);
        ++i;
      }
      if (!closed) {
        reason = "unterminated quote";
        return false;
      }
      if (i < line.size() && !IsSpace(line[i]) && line[i] != '#') {
        reason = "text after a closing quote";
        return false;
      }
    } else {
      while (i < line.size() && !IsSpace(line[i]) && line[i] != '#') {
        if (line[i] == '"') {
          reason = "quote inside a word";
          return false;
        }
        word.text.push_back(line[i]);
        ++i;
      }
    }
    words.push_back(std::move(word));
  }
  return true;
}

// A decimal integer within lo..hi; an optional leading '-', nothing else.
bool ParseInt(const Word& word, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
  if (word.quoted || word.text.empty()) return false;
  const std::string& s = word.text;
  std::size_t i = 0;
  bool negative = false;
  if (s[0] == '-') {
    negative = true;
    i = 1;
  }
  if (i >= s.size() || s.size() - i > 19) return false;
  std::uint64_t magnitude = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(s[i] - '0');
  }
  // 19 digits stay below 2^63 + 10^18; anything past the 64-bit signed range is out of lo..hi anyway.
  if (magnitude > static_cast<std::uint64_t>(INT64_MAX)) return false;
  const std::int64_t value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  if (value < lo || value > hi) return false;
  out = value;
  return true;
}

bool ParseSeed(const Word& word, std::uint64_t& out) {
  if (word.quoted || word.text.empty() || word.text.size() > 20) return false;
  std::uint64_t value = 0;
  for (char c : word.text) {
    if (c < '0' || c > '9') return false;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  out = value;
  return true;
}

struct Parser {
  Script& script;
  int atFrame;
  bool seedSeen, clockSeen, eventsSeen, closeSeen;
  const char* reason;
};

// What one word after the command may be. Every word of a line is checked against its row before the row acts,
// so an action only ever sees words of the right number and kind.
enum class ArgKind {
  kInt,        // a decimal integer from lo to hi
  kSeed,       // 0 to 2^64 - 1
  kChoice,     // one of the words of `choices` ("down|up"); its value is the word's index there
  kKey,        // a key name or scan code (platform/script_names.h); its value is the scan code
  kPadButton,  // a pad button name; its value is the PadButton number
  kLanguage,   // 2 to 8 lower-case letters (which languages have words is the program's to say)
  kText,       // a quoted UTF-8 text
  kOutput,     // a file name, one word or quoted, that a run may write (OutputNameProblem)
};

struct Arg {
  ArgKind kind;
  std::int64_t lo = 0, hi = 0;
  const char* choices = nullptr;
};

constexpr Arg kFrameArg{ArgKind::kInt, 0, kMaxFrame};
constexpr Arg kDownUp{ArgKind::kChoice, 0, 0, "down|up"};
constexpr Arg kClockValue{ArgKind::kInt, INT32_MIN, UINT32_MAX};

constexpr int kMostArgs = 3;

// A line's words once checked: value[i] is word i + 1's value (see ArgKind), text[i] its text.
struct Args {
  std::int64_t value[kMostArgs];
  const std::string* text[kMostArgs];
  std::vector<std::int64_t> rest;  // the values of a repeated last word, the first included
};

// One form of a command: its words after the command name, the last one repeated one or more times when
// `repeats`. A command may have several forms; the first whose words all fit acts.
struct Form {
  const char* command;
  int argCount;
  Arg args[kMostArgs];
  bool repeats;
  const char* usage;
  bool (*act)(Parser& p, const Args& a);  // false with p.reason set (a state the line may not change)
};

bool Refuse(Parser& p, const char* reason) {
  p.reason = reason;
  return false;
}

void AddInput(Parser& p, InputKind kind, std::int64_t a, std::int64_t b) {
  p.script.inputs.push_back({p.atFrame, kind, static_cast<int>(a), static_cast<int>(b)});
}

constexpr const char* kCloseUsage = "expected: close F [again] [signal]";
constexpr const char* kButtonUsage = "expected: button [left|right] down|up";
constexpr const char* kPadUsage = "expected: pad attach|detach, or pad NAME down|up with a known button name";

// `close F [again] [signal]`: `again`, a close after one the program withdrew; `signal`, made by an end signal,
// never asked about.
bool ActClose(Parser& p, const Args& a, bool again, bool signal) {
  const int frame = static_cast<int>(a.value[0]);
  if (again != p.closeSeen)
    return Refuse(p, again ? "close again with no close before it" : "close given twice (a later one says again)");
  if (signal) p.script.signalCloses.push_back(frame);
  if (again) {
    const int before = p.script.laterCloses.empty() ? p.script.closeFrame : p.script.laterCloses.back();
    if (frame <= before) return Refuse(p, "a close comes at a later frame than the close before it");
    p.script.laterCloses.push_back(frame);
    return true;
  }
  p.closeSeen = true;
  p.script.closeFrame = frame;
  return true;
}

constexpr std::size_t kMaxDropLines = 1000;

// drop "FILE": a file of the working folder dropped on the window from the `at` frame on. Only a relative
// path without `..` is taken, so a script never hands the program a file from elsewhere.
bool ActDrop(Parser& p, const Args& a) {
  const std::string& file = *a.text[0];
  if (file.empty()) return Refuse(p, "expected: drop \"FILE\"");
  if (!DropNameAllowed(file))
    return Refuse(p, "a dropped file is named inside the working folder (a relative path without ..)");
  // Kept in frame order as they come (script order within a frame), for the frames to hand over; a bound on
  // their number keeps the ordered insertion quick on any script.
  std::vector<DroppedFile>& drops = p.script.drops;
  if (drops.size() >= kMaxDropLines) return Refuse(p, "more than 1000 drop lines");
  const auto at = std::upper_bound(drops.begin(), drops.end(), p.atFrame,
                                   [](int frame, const DroppedFile& d) { return frame < d.frame; });
  drops.insert(at, {p.atFrame, file});
  return true;
}

bool AddOutput(std::vector<FrameOutput>& outputs, const Args& a) {
  outputs.push_back({static_cast<int>(a.value[0]), *a.text[1], false});
  return true;
}

// Every command of the script, one row a form. Adding a command is adding its rows.
const Form kForms[] = {
    {"seed", 1, {{ArgKind::kSeed}}, false, "expected: seed N (0 or more)",
     [](Parser& p, const Args& a) {
       if (p.seedSeen) return Refuse(p, "seed given twice");
       p.seedSeen = true;
       p.script.seed = static_cast<std::uint64_t>(a.value[0]);
       return true;
     }},
    {"clock", 1, {kClockValue}, false, "expected: clock MS",
     [](Parser& p, const Args& a) {
       if (p.clockSeen) return Refuse(p, "clock given twice");
       p.clockSeen = true;
       p.script.clockMs = a.value[0];
       return true;
     }},
    {"rand", 1, {{ArgKind::kInt, INT32_MIN, INT32_MAX}}, true, "expected: rand V V ... (integers)",
     [](Parser& p, const Args& a) {
       p.script.rands.insert(p.script.rands.end(), a.rest.begin(), a.rest.end());
       return true;
     }},
    {"ticks", 2, {kFrameArg, kClockValue}, true, "expected: ticks F V V ... (clock values)",
     [](Parser& p, const Args& a) {
       for (std::int64_t v : a.rest)
         p.script.ticks.push_back({static_cast<int>(a.value[0]), static_cast<std::uint32_t>(static_cast<std::uint64_t>(v))});
       return true;
     }},
    {"at", 1, {kFrameArg}, false, "expected: at F (0 or more)",
     [](Parser& p, const Args& a) {
       p.atFrame = static_cast<int>(a.value[0]);
       return true;
     }},
    {"key", 2, {{ArgKind::kKey}, kDownUp}, false, "expected: key NAME down|up with a known key name",
     [](Parser& p, const Args& a) {
       AddInput(p, InputKind::kKey, a.value[0], a.value[1] == 0 ? 1 : 0);
       return true;
     }},
    {"mouse", 2, {{ArgKind::kInt, -100000, 100000}, {ArgKind::kInt, -100000, 100000}}, false,
     "expected: mouse X Y (-100000 to 100000)",
     [](Parser& p, const Args& a) {
       AddInput(p, InputKind::kMouse, a.value[0], a.value[1]);
       return true;
     }},
    // `button down|up` is the left button; `button left|right down|up` names it.
    {"button", 1, {kDownUp}, false, kButtonUsage,
     [](Parser& p, const Args& a) {
       AddInput(p, InputKind::kButton, a.value[0] == 0 ? 1 : 0, 1);
       return true;
     }},
    {"button", 2, {{ArgKind::kChoice, 0, 0, "left|right"}, kDownUp}, false, kButtonUsage,
     [](Parser& p, const Args& a) {
       AddInput(p, InputKind::kButton, a.value[1] == 0 ? 1 : 0, a.value[0] == 0 ? 1 : 2);
       return true;
     }},
    {"answer", 1, {{ArgKind::kChoice, 0, 0, "yes|no|cancel"}}, false, "expected: answer yes|no|cancel",
     [](Parser& p, const Args& a) {
       constexpr QuestionAnswer kAnswers[] = {QuestionAnswer::kYes, QuestionAnswer::kNo, QuestionAnswer::kCancel};
       p.script.questionAnswers.push_back(kAnswers[a.value[0]]);
       return true;
     }},
    {"focus", 1, {{ArgKind::kChoice, 0, 0, "lost|gained"}}, false, "expected: focus lost|gained",
     [](Parser& p, const Args& a) {
       AddInput(p, InputKind::kFocus, a.value[0], 0);
       return true;
     }},
    {"pad", 1, {{ArgKind::kChoice, 0, 0, "detach|attach"}}, false, kPadUsage,
     [](Parser& p, const Args& a) {
       AddInput(p, InputKind::kPadAttach, a.value[0], 0);
       return true;
     }},
    {"pad", 2, {{ArgKind::kPadButton}, kDownUp}, false, kPadUsage,
     [](Parser& p, const Args& a) {
       AddInput(p, InputKind::kPadButton, a.value[0], a.value[1] == 0 ? 1 : 0);
       return true;
     }},
    {"axis", 2, {{ArgKind::kChoice, 0, 0, "LEFTX|LEFTY"}, {ArgKind::kInt, kPadAxisMin, kPadAxisMax}}, false,
     "expected: axis LEFTX|LEFTY V (-32768 to 32767)",
     [](Parser& p, const Args& a) {
       AddInput(p, InputKind::kPadAxis, a.value[0] == 0 ? kPadAxisLeftX : kPadAxisLeftY, a.value[1]);
       return true;
     }},
    {"text", 1, {{ArgKind::kText}}, false, "expected: text \"...\"",
     [](Parser& p, const Args& a) {
       p.script.answers.push_back({false, *a.text[0]});
       return true;
     }},
    {"cancel", 0, {}, false, "expected: cancel",
     [](Parser& p, const Args&) {
       p.script.answers.push_back({true, std::string()});
       return true;
     }},
    {"dialogs", 1, {{ArgKind::kChoice, 0, 0, "live"}}, false, "expected: dialogs live",
     [](Parser& p, const Args&) {
       if (p.script.dialogsLiveFrame < 0 || p.atFrame < p.script.dialogsLiveFrame) p.script.dialogsLiveFrame = p.atFrame;
       return true;
     }},
    {"keys", 2, {{ArgKind::kChoice, 0, 0, "type"}, {ArgKind::kChoice, 0, 0, "nothing"}}, false,
     "expected: keys type nothing",
     [](Parser& p, const Args&) {
       p.script.keysTypeNothing = true;
       return true;
     }},
    {"language", 1, {{ArgKind::kLanguage}}, false, "expected: language ja|en",
     [](Parser& p, const Args& a) {
       p.script.language = *a.text[0];
       return true;
     }},
    {"type", 1, {{ArgKind::kText}}, false, "expected: type \"...\"",
     [](Parser& p, const Args& a) {
       p.script.typed.push_back({p.atFrame, *a.text[0]});
       return true;
     }},
    {"drop", 1, {{ArgKind::kText}}, false, "expected: drop \"FILE\"", ActDrop},
    {"shot", 2, {kFrameArg, {ArgKind::kOutput}}, false, "expected: shot F FILE.png",
     [](Parser& p, const Args& a) { return AddOutput(p.script.shots, a); }},
    {"dump", 2, {kFrameArg, {ArgKind::kOutput}}, false, "expected: dump F FILE.json",
     [](Parser& p, const Args& a) { return AddOutput(p.script.dumps, a); }},
    {"events", 1, {{ArgKind::kOutput}}, false, "expected: events FILE.jsonl",
     [](Parser& p, const Args& a) {
       if (p.eventsSeen) return Refuse(p, "events given twice");
       p.eventsSeen = true;
       p.script.eventsPath = *a.text[0];
       return true;
     }},
    {"close", 1, {kFrameArg}, false, kCloseUsage,
     [](Parser& p, const Args& a) { return ActClose(p, a, false, false); }},
    {"close", 2, {kFrameArg, {ArgKind::kChoice, 0, 0, "again"}}, false, kCloseUsage,
     [](Parser& p, const Args& a) { return ActClose(p, a, true, false); }},
    {"close", 2, {kFrameArg, {ArgKind::kChoice, 0, 0, "signal"}}, false, kCloseUsage,
     [](Parser& p, const Args& a) { return ActClose(p, a, false, true); }},
    {"close", 3, {kFrameArg, {ArgKind::kChoice, 0, 0, "again"}, {ArgKind::kChoice, 0, 0, "signal"}}, false,
     kCloseUsage, [](Parser& p, const Args& a) { return ActClose(p, a, true, true); }},
    {"close", 3, {kFrameArg, {ArgKind::kChoice, 0, 0, "signal"}, {ArgKind::kChoice, 0, 0, "again"}}, false,
     kCloseUsage, [](Parser& p, const Args& a) { return ActClose(p, a, true, true); }},
};

// The index of `word` among the '|'-separated words of `choices`; -1 when it is none of them.
int ChoiceIndex(const char* choices, const std::string& word) {
  int index = 0;
  for (std::string_view rest = choices;; ++index) {
    const std::size_t bar = rest.find('|');
    if (rest.substr(0, bar) == word) return index;
    if (bar == std::string_view::npos) return -1;
    rest.remove_prefix(bar + 1);
  }
}

// Checks one word against its kind: its value into `value`. nullptr when it fits; else the reason, "" for the
// form's usage.
const char* CheckWord(const Arg& arg, const Word& word, std::int64_t& value) {
  value = 0;
  switch (arg.kind) {
    case ArgKind::kInt:
      return ParseInt(word, arg.lo, arg.hi, value) ? nullptr : "";
    case ArgKind::kSeed: {
      std::uint64_t seed = 0;
      if (!ParseSeed(word, seed)) return "";
      value = static_cast<std::int64_t>(seed);
      return nullptr;
    }
    case ArgKind::kChoice:
      if (word.quoted) return "";
      value = ChoiceIndex(arg.choices, word.text);
      return value >= 0 ? nullptr : "";
    case ArgKind::kKey:
      value = word.quoted ? -1 : ScriptKeyCode(word.text);
      return value >= 0 ? nullptr : "";
    case ArgKind::kPadButton:
      value = word.quoted ? -1 : ScriptPadButton(word.text);
      return value >= 0 ? nullptr : "";
    case ArgKind::kLanguage: {
      const std::string& code = word.text;
      const bool shaped = code.size() >= 2 && code.size() <= 8 &&
                          code.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
      return !word.quoted && shaped ? nullptr : "";
    }
    case ArgKind::kText:
      if (!word.quoted) return "";
      return IsWellFormedUtf8(word.text.data(), word.text.size()) ? nullptr : "text is not valid UTF-8";
    case ArgKind::kOutput:
      if (word.text.empty()) return "";
      return OutputNameProblem(word.text);
  }
  return "";
}

// Checks every word of the line against the form; the checked values into `a`. nullptr when all fit.
const char* CheckForm(const Form& form, const std::vector<Word>& w, Args& a) {
  const std::size_t given = w.size() - 1;
  const std::size_t fixed = static_cast<std::size_t>(form.argCount);
  if (form.repeats ? given < fixed : given != fixed) return "";
  a.rest.clear();
  for (std::size_t i = 0; i < given; ++i) {
    const Arg& arg = form.args[i < fixed ? i : fixed - 1];
    std::int64_t value = 0;
    if (const char* problem = CheckWord(arg, w[i + 1], value); problem != nullptr) return problem;
    if (i < fixed) {
      a.value[i] = value;
      a.text[i] = &w[i + 1].text;
    }
    if (form.repeats && i + 1 >= fixed) a.rest.push_back(value);
  }
  return nullptr;
}

// Fills the script from one line's words: the first form of its command whose words all fit acts. False with
// parser.reason set.
bool ParseCommand(Parser& p, const std::vector<Word>& w) {
  const Form* usage = nullptr;
  const char* problem = nullptr;
  Args args{};
  for (const Form& form : kForms) {
    if (w[0].quoted || w[0].text != form.command) continue;
    if (usage == nullptr) usage = &form;
    const char* why = CheckForm(form, w, args);
    if (why == nullptr) return form.act(p, args);
    if (why[0] != '\0') problem = why;  // a word of the right place, wrong in a way worth saying
  }
  if (usage == nullptr) return Refuse(p, "unknown command");
  return Refuse(p, problem != nullptr ? problem : usage->usage);
}

// The offending line, shortened for the message if needed.
void FormatError(char* error, int errorSize, const char* path, int lineNumber, const char* reason,
                 std::string_view line) {
  if (error == nullptr || errorSize <= 0) return;
  // The line may hold terminal escapes; under --play stderr is the player's terminal.
  const std::string shown = PrintableText(line.data(), std::min<std::size_t>(line.size(), 200));
  const std::string where = PrintableText(path, std::strlen(path));
  std::snprintf(error, static_cast<std::size_t>(errorSize), "%s:%d: %s: %s", where.c_str(), lineNumber, reason,
                shown.c_str());
}

}  // namespace
}  // namespace headless_detail

const char* HeadlessScriptCommand(int index) {
  using namespace headless_detail;
  int seen = 0;
  for (std::size_t i = 0; i < std::size(kForms); ++i) {
    // A command's forms stand together: its first row names it.
    if (i > 0 && std::strcmp(kForms[i].command, kForms[i - 1].command) == 0) continue;
    if (seen++ == index) return kForms[i].command;
  }
  return nullptr;
}

bool HeadlessLoadScript(const char* path, char* error, int errorSize) {
  using namespace headless_detail;
  if (error != nullptr && errorSize > 0) error[0] = '\0';
  ResetAll();
  std::FILE* in = std::fopen(path, "rb");
  if (in == nullptr) {
    if (error != nullptr && errorSize > 0)
      std::snprintf(error, static_cast<std::size_t>(errorSize), "%s: cannot open the script: %s",
                    PrintableText(path, std::strlen(path)).c_str(), std::strerror(errno));
    return false;
  }
  Parser parser{g_script, 1, false, false, false, false, nullptr};
  std::string line;
  int lineNumber = 0;
  bool ok = true;
  bool atEnd = false;
  while (ok && !atEnd) {
    line.clear();
    int c = 0;
    bool tooLong = false;
    while ((c = std::fgetc(in)) != EOF && c != '\n') {
      if (line.size() < kMaxLineBytes + 1) line.push_back(static_cast<char>(c));
      else tooLong = true;
    }
    if (c == EOF) {
      atEnd = true;
      if (line.empty()) break;
    }
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (tooLong || line.size() > kMaxLineBytes) {
      FormatError(error, errorSize, path, lineNumber, "line longer than 4096 bytes", line);
      ok = false;
      break;
    }
    if (line.find('\0') != std::string::npos) {
      FormatError(error, errorSize, path, lineNumber, "zero byte in line", line);
      ok = false;
      break;
    }
    std::vector<Word> words;
    const char* reason = nullptr;
    if (!SplitWords(line, words, reason)) {
      FormatError(error, errorSize, path, lineNumber, reason, line);
      ok = false;
      break;
    }
    if (words.empty()) continue;
    if (!ParseCommand(parser, words)) {
      FormatError(error, errorSize, path, lineNumber, parser.reason, line);
      ok = false;
    }
  }
  std::fclose(in);
  if (!ok) {
    ResetAll();
    return false;
  }
  std::stable_sort(g_script.inputs.begin(), g_script.inputs.end(),
                   [](const InputChange& a, const InputChange& b) { return a.frame < b.frame; });
  std::stable_sort(g_script.typed.begin(), g_script.typed.end(),
                   [](const TypedText& a, const TypedText& b) { return a.frame < b.frame; });
  // Several `ticks` lines of one frame read as one, in script order.
  std::stable_sort(g_script.ticks.begin(), g_script.ticks.end(),
                   [](const TickValue& a, const TickValue& b) { return a.frame < b.frame; });
  g_run.baseMs = g_script.clockMs;
  if (!g_script.eventsPath.empty()) {
    if (!OpenEventFile(g_script.eventsPath.c_str())) {
      if (error != nullptr && errorSize > 0)
        std::snprintf(error, static_cast<std::size_t>(errorSize), "%s: cannot create the event log %s: %s",
                      PrintableText(path, std::strlen(path)).c_str(),
                      PrintableText(g_script.eventsPath.data(), g_script.eventsPath.size()).c_str(),
                      std::strerror(errno));
      ResetAll();
      return false;
    }
  }
  ApplyDueInput();
  return true;
}
