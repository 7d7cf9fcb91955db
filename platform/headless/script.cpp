// Reads a replay script: every line checked and turned into the run's queues before the program starts.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "common/text_encoding.h"
#include "platform/headless/headless_internal.h"

namespace headless_detail {
namespace {

// Longer lines are refused rather than cut, so a script never means something other than it says.
constexpr std::size_t kMaxLineBytes = 4096;
constexpr std::int64_t kMaxFrame = 2147483647;

struct KeyName {
  const char* name;
  int scanCode;
};

constexpr KeyName kKeyNames[] = {
    {"ESCAPE", Key::kEscape}, {"RETURN", Key::kReturn}, {"SPACE", Key::kSpace},
    {"LSHIFT", Key::kLeftShift}, {"RSHIFT", Key::kRightShift}, {"LCTRL", Key::kLeftCtrl},
    {"RCTRL", Key::kRightCtrl}, {"LALT", Key::kLeftAlt}, {"RALT", Key::kRightAlt},
    {"BACKSPACE", Key::kBackspace}, {"TAB", Key::kTab}, {"LEFT", Key::kLeft}, {"RIGHT", Key::kRight},
    {"UP", Key::kUp}, {"DOWN", Key::kDown}, {"F1", Key::kF1}, {"F2", Key::kF2}, {"F3", Key::kF3},
    {"F4", Key::kF4}, {"F5", Key::kF5}, {"F6", Key::kF6}, {"F7", Key::kF7}, {"F8", Key::kF8},
    {"F9", Key::kF9}, {"F10", Key::kF10}, {"F11", Key::kF11}, {"F12", Key::kF12},
};

// Scan codes of the letters A..Z in alphabetical order.
constexpr int kLetterCodes[26] = {Key::kA, Key::kB, Key::kC, Key::kD, Key::kE, Key::kF, Key::kG,
                                  Key::kH, Key::kI, Key::kJ, Key::kK, Key::kL, Key::kM, Key::kN,
                                  Key::kO, Key::kP, Key::kQ, Key::kR, Key::kS, Key::kT, Key::kU,
                                  Key::kV, Key::kW, Key::kX, Key::kY, Key::kZ};

// Gamepad button names of the `pad` line, in the platform's numbering.
struct PadButtonName {
  const char* name;
  int button;
};

constexpr PadButtonName kPadButtonNames[] = {
    {"A", PadButton::kA}, {"B", PadButton::kB}, {"X", PadButton::kX}, {"Y", PadButton::kY},
    {"BACK", PadButton::kBack}, {"START", PadButton::kStart}, {"LEFTSHOULDER", PadButton::kLeftShoulder},
    {"RIGHTSHOULDER", PadButton::kRightShoulder}, {"DPUP", PadButton::kUp}, {"DPDOWN", PadButton::kDown},
    {"DPLEFT", PadButton::kLeft}, {"DPRIGHT", PadButton::kRight},
};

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

// A key name of the script, or a scan code. A single digit names the digit key, so scan codes below 10
// are written with a leading zero ("01" is Escape).
int ParseKeyName(const Word& word) {
  if (word.quoted || word.text.empty()) return -1;
  const std::string& s = word.text;
  if (s.size() == 1) {
    if (s[0] >= 'A' && s[0] <= 'Z') return kLetterCodes[s[0] - 'A'];
    if (s[0] == '0') return Key::k0;
    if (s[0] >= '1' && s[0] <= '9') return Key::k1 + (s[0] - '1');
  }
  for (const KeyName& k : kKeyNames) {
    if (s == k.name) return k.scanCode;
  }
  std::int64_t code = 0;
  if (s.size() >= 2 && s[0] != '-' && ParseInt(word, 0, 255, code)) return static_cast<int>(code);
  return -1;
}

struct Parser {
  Script& script;
  int atFrame;
  bool seedSeen, clockSeen, eventsSeen, closeSeen;
  const char* reason;
};

bool ParseFrame(const Word& word, int& out) {
  std::int64_t v = 0;
  if (!ParseInt(word, 0, kMaxFrame, v)) return false;
  out = static_cast<int>(v);
  return true;
}

constexpr std::size_t kMaxDropLines = 1000;

// drop "FILE": a file of the working folder dropped on the window from the `at` frame on. Only a relative
// path without `..` is taken, so a script never hands the program a file from elsewhere.
bool ParseDropLine(Parser& p, const std::vector<Word>& w) {
  if (w.size() != 2 || !w[1].quoted || w[1].text.empty()) return p.reason = "expected: drop \"FILE\"", false;
  if (!DropNameAllowed(w[1].text))
    return p.reason = "a dropped file is named inside the working folder (a relative path without ..)", false;
  // Kept in frame order as they come (script order within a frame), for the frames to hand over; a bound on
  // their number keeps the ordered insertion quick on any script.
  std::vector<DroppedFile>& drops = p.script.drops;
  if (drops.size() >= kMaxDropLines) return p.reason = "more than 1000 drop lines", false;
  const auto at = std::upper_bound(drops.begin(), drops.end(), p.atFrame,
                                   [](int frame, const DroppedFile& d) { return frame < d.frame; });
  drops.insert(at, {p.atFrame, w[1].text});
  return true;
}

// Fills the script from one line's words; false with parser.reason set.
bool ParseCommand(Parser& p, const std::vector<Word>& w) {
  const std::string& cmd = w[0].text;
  const std::size_t n = w.size();
  if (w[0].quoted) {
    p.reason = "unknown command";
    return false;
  }
  if (cmd == "seed") {
    if (n != 2 || !ParseSeed(w[1], p.script.seed)) return p.reason = "expected: seed N (0 or more)", false;
    if (p.seedSeen) return p.reason = "seed given twice", false;
    p.seedSeen = true;
    return true;
  }
  if (cmd == "clock") {
    std::int64_t v = 0;
    if (n != 2 || !ParseInt(w[1], INT32_MIN, UINT32_MAX, v)) return p.reason = "expected: clock MS", false;
    if (p.clockSeen) return p.reason = "clock given twice", false;
    p.clockSeen = true;
    p.script.clockMs = v;
    return true;
  }
  if (cmd == "rand") {
    if (n < 2) return p.reason = "expected: rand V V ...", false;
    for (std::size_t i = 1; i < n; ++i) {
      std::int64_t v = 0;
      if (!ParseInt(w[i], INT32_MIN, INT32_MAX, v)) return p.reason = "rand values are integers", false;
      p.script.rands.push_back(v);
    }
    return true;
  }
  if (cmd == "ticks") {
    int frame = 0;
    if (n < 3 || !ParseFrame(w[1], frame)) return p.reason = "expected: ticks F V V ...", false;
    for (std::size_t i = 2; i < n; ++i) {
      std::int64_t v = 0;
      if (!ParseInt(w[i], INT32_MIN, UINT32_MAX, v)) return p.reason = "ticks values are clock values", false;
      p.script.ticks.push_back({frame, static_cast<std::uint32_t>(static_cast<std::uint64_t>(v))});
    }
    return true;
  }
  if (cmd == "at") {
    if (n != 2 || !ParseFrame(w[1], p.atFrame)) return p.reason = "expected: at F (0 or more)", false;
    return true;
  }
  if (cmd == "key") {
    const int code = n == 3 ? ParseKeyName(w[1]) : -1;
    if (code < 0) return p.reason = "expected: key NAME down|up with a known key name", false;
    if (w[2].quoted || (w[2].text != "down" && w[2].text != "up"))
      return p.reason = "expected: key NAME down|up", false;
    p.script.inputs.push_back({p.atFrame, InputKind::kKey, code, w[2].text == "down" ? 1 : 0});
    return true;
  }
  if (cmd == "mouse") {
    std::int64_t x = 0, y = 0;
    if (n != 3 || !ParseInt(w[1], -100000, 100000, x) || !ParseInt(w[2], -100000, 100000, y))
      return p.reason = "expected: mouse X Y", false;
    p.script.inputs.push_back({p.atFrame, InputKind::kMouse, static_cast<int>(x), static_cast<int>(y)});
    return true;
  }
  if (cmd == "button") {
    // `button down|up` is the left button; `button left|right down|up` names it.
    const std::size_t state = n == 3 ? 2 : 1;
    const bool named = n == 3 && !w[1].quoted && (w[1].text == "left" || w[1].text == "right");
    if ((n != 2 && !named) || w[state].quoted || (w[state].text != "down" && w[state].text != "up"))
      return p.reason = "expected: button [left|right] down|up", false;
    const int bit = named && w[1].text == "right" ? 2 : 1;
    p.script.inputs.push_back({p.atFrame, InputKind::kButton, w[state].text == "down" ? 1 : 0, bit});
    return true;
  }
  if (cmd == "answer") {
    if (n != 2 || w[1].quoted || (w[1].text != "yes" && w[1].text != "no" && w[1].text != "cancel"))
      return p.reason = "expected: answer yes|no|cancel", false;
    p.script.questionAnswers.push_back(w[1].text == "yes"  ? QuestionAnswer::kYes
                                       : w[1].text == "no" ? QuestionAnswer::kNo
                                                           : QuestionAnswer::kCancel);
    return true;
  }
  if (cmd == "focus") {
    if (n != 2 || w[1].quoted || (w[1].text != "lost" && w[1].text != "gained"))
      return p.reason = "expected: focus lost|gained", false;
    p.script.inputs.push_back({p.atFrame, InputKind::kFocus, w[1].text == "gained" ? 1 : 0, 0});
    return true;
  }
  if (cmd == "pad") {
    const char* usage = "expected: pad attach|detach, or pad NAME down|up with a known button name";
    if (n == 2 && !w[1].quoted && (w[1].text == "attach" || w[1].text == "detach")) {
      p.script.inputs.push_back({p.atFrame, InputKind::kPadAttach, w[1].text == "attach" ? 1 : 0, 0});
      return true;
    }
    if (n != 3 || w[1].quoted || w[2].quoted || (w[2].text != "down" && w[2].text != "up"))
      return p.reason = usage, false;
    for (const PadButtonName& b : kPadButtonNames) {
      if (w[1].text != b.name) continue;
      p.script.inputs.push_back({p.atFrame, InputKind::kPadButton, b.button, w[2].text == "down" ? 1 : 0});
      return true;
    }
    return p.reason = usage, false;
  }
  if (cmd == "axis") {
    std::int64_t v = 0;
    const bool named = n == 3 && !w[1].quoted && (w[1].text == "LEFTX" || w[1].text == "LEFTY");
    if (!named || !ParseInt(w[2], kPadAxisMin, kPadAxisMax, v))
      return p.reason = "expected: axis LEFTX|LEFTY V (-32768 to 32767)", false;
    p.script.inputs.push_back(
        {p.atFrame, InputKind::kPadAxis, w[1].text == "LEFTX" ? kPadAxisLeftX : kPadAxisLeftY, static_cast<int>(v)});
    return true;
  }
  if (cmd == "text") {
    if (n != 2 || !w[1].quoted) return p.reason = "expected: text \"...\"", false;
    if (!IsWellFormedUtf8(w[1].text.data(), w[1].text.size())) return p.reason = "text is not valid UTF-8", false;
    p.script.answers.push_back({false, w[1].text});
    return true;
  }
  if (cmd == "dialogs") {
    if (n != 2 || w[1].quoted || w[1].text != "live") return p.reason = "expected: dialogs live", false;
    if (p.script.dialogsLiveFrame < 0 || p.atFrame < p.script.dialogsLiveFrame) p.script.dialogsLiveFrame = p.atFrame;
    return true;
  }
  if (cmd == "keys") {
    const bool said = n == 3 && !w[1].quoted && !w[2].quoted && w[1].text == "type" && w[2].text == "nothing";
    if (!said) return p.reason = "expected: keys type nothing", false;
    p.script.keysTypeNothing = true;
    return true;
  }
  if (cmd == "language") {
    // Which languages have texts is the program's to say (PlatformInit refuses one without); here only its shape.
    const std::string& code = w[1].text;
    const bool shaped = code.size() >= 2 && code.size() <= 8 &&
                        code.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
    if (n != 2 || w[1].quoted || !shaped) return p.reason = "expected: language ja|en", false;
    p.script.language = w[1].text;
    return true;
  }
  if (cmd == "type") {
    if (n != 2 || !w[1].quoted) return p.reason = "expected: type \"...\"", false;
    if (!IsWellFormedUtf8(w[1].text.data(), w[1].text.size())) return p.reason = "typed text is not valid UTF-8", false;
    p.script.typed.push_back({p.atFrame, w[1].text});
    return true;
  }
  if (cmd == "drop") return ParseDropLine(p, w);
  if (cmd == "cancel") {
    if (n != 1) return p.reason = "expected: cancel", false;
    p.script.answers.push_back({true, std::string()});
    return true;
  }
  if (cmd == "shot" || cmd == "dump") {
    int frame = 0;
    if (n != 3 || !ParseFrame(w[1], frame) || w[2].text.empty())
      return p.reason = cmd == "shot" ? "expected: shot F FILE.png" : "expected: dump F FILE.json", false;
    if (!OutputNameAllowed(w[2].text))
      return p.reason = "outputs are named inside the current folder (a relative path without ..)", false;
    (cmd == "shot" ? p.script.shots : p.script.dumps).push_back({frame, w[2].text, false});
    return true;
  }
  if (cmd == "events") {
    if (n != 2 || w[1].text.empty()) return p.reason = "expected: events FILE.jsonl", false;
    if (p.eventsSeen) return p.reason = "events given twice", false;
    if (!OutputNameAllowed(w[1].text))
      return p.reason = "outputs are named inside the current folder (a relative path without ..)", false;
    p.eventsSeen = true;
    p.script.eventsPath = w[1].text;
    return true;
  }
  if (cmd == "close") {
    int frame = 0;
    // `again`: a close after one the program withdrew; `signal`: made by an end signal, never asked about.
    bool again = false, signal = false;
    for (std::size_t i = 2; i < n; ++i) {
      bool& flag = w[i].text == "again" ? again : signal;
      if (w[i].quoted || (w[i].text != "again" && w[i].text != "signal") || flag)
        return p.reason = "expected: close F [again] [signal]", false;
      flag = true;
    }
    if (n < 2 || !ParseFrame(w[1], frame)) return p.reason = "expected: close F [again] [signal]", false;
    if (again != p.closeSeen)
      return p.reason = again ? "close again with no close before it" : "close given twice (a later one says again)", false;
    if (signal) p.script.signalCloses.push_back(frame);
    if (again) {
      const int before = p.script.laterCloses.empty() ? p.script.closeFrame : p.script.laterCloses.back();
      if (frame <= before) return p.reason = "a close comes at a later frame than the close before it", false;
      p.script.laterCloses.push_back(frame);
      return true;
    }
    p.closeSeen = true;
    p.script.closeFrame = frame;
    return true;
  }
  p.reason = "unknown command";
  return false;
}

// The offending line, shortened for the message if needed.
void FormatError(char* error, int errorSize, const char* path, int lineNumber, const char* reason,
                 std::string_view line) {
  if (error == nullptr || errorSize <= 0) return;
  // The line may hold terminal escapes; under --play stderr is the player's terminal.
  const std::string shown = HeadlessPrintable(line.data(), std::min<std::size_t>(line.size(), 200));
  const std::string where = HeadlessPrintable(path, std::strlen(path));
  std::snprintf(error, static_cast<std::size_t>(errorSize), "%s:%d: %s: %s", where.c_str(), lineNumber, reason,
                shown.c_str());
}

}  // namespace
}  // namespace headless_detail

bool HeadlessLoadScript(const char* path, char* error, int errorSize) {
  using namespace headless_detail;
  if (error != nullptr && errorSize > 0) error[0] = '\0';
  ResetAll();
  std::FILE* in = std::fopen(path, "rb");
  if (in == nullptr) {
    if (error != nullptr && errorSize > 0)
      std::snprintf(error, static_cast<std::size_t>(errorSize), "%s: cannot open the script: %s",
                    HeadlessPrintable(path, std::strlen(path)).c_str(), std::strerror(errno));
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
                      HeadlessPrintable(path, std::strlen(path)).c_str(),
                      HeadlessPrintable(g_script.eventsPath.data(), g_script.eventsPath.size()).c_str(),
                      std::strerror(errno));
      ResetAll();
      return false;
    }
  }
  ApplyDueInput();
  return true;
}
