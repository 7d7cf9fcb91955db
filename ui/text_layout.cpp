// Text layout of the dialogs, the same in both backends: Japanese line breaking and the line input's editing.
#include "ui/text_layout.h"

#include <cstring>

#include "common/text_encoding.h"
#include "platform/platform.h"
#include "ui/ui_text.h"

namespace ui {

namespace {

// ---- Line breaking ------------------------------------------------------------------------------------------

// What a character means to line breaking.
enum class Script { kPunctuation, kHiragana, kKatakana, kKanji, kWord, kSpace, kOther };
struct BreakClass {
  Script script;
  bool noStart;  // never begins a line: closing marks, the prolonged sound mark, small kana
  bool noEnd;    // never ends a line: opening brackets
  bool hangs;    // a full stop or comma may stand past the line's end rather than begin the next line
  bool bracket;  // a closing bracket: what follows it may still belong to its phrase
};

constexpr std::uint32_t kHangingMarks[] = {0x3002, 0x3001, 0xFF0C, 0xFF0E, 0xFF61, 0xFF64, '.', ','};
constexpr std::uint32_t kClosingBrackets[] = {0x300D, 0x300F, 0xFF09, 0x3011, 0x3015, 0x3009, 0x300B, 0x3017,
                                              0x3019, 0xFF3D, 0xFF5D, 0xFF63, 0x2019, 0x201D, ')', ']', '}'};
constexpr std::uint32_t kClosingMarks[] = {0xFF01, 0xFF1F, 0xFF1A, 0xFF1B, 0x30FB, 0x2026, 0x2025, 0x301C,
                                           0xFF5E, 0x3005, 0x309D, 0x309E, 0x30FD, 0x30FE, '!', '?', ':', ';'};
constexpr std::uint32_t kOpeningMarks[] = {0x300C, 0x300E, 0xFF08, 0x3010, 0x3014, 0x3008, 0x300A, 0x3016,
                                           0x3018, 0xFF3B, 0xFF5B, 0xFF62, 0x2018, 0x201C, '(', '[', '{'};
// Small kana and the prolonged sound marks: they belong to the sound before them.
constexpr std::uint32_t kSmallKana[] = {0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087,
                                        0x308E, 0x3095, 0x3096, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3,
                                        0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6, 0x30FC, 0xFF70};

template <std::size_t N>
bool OneOf(std::uint32_t c, const std::uint32_t (&set)[N]) {
  for (std::uint32_t m : set) {
    if (m == c) return true;
  }
  return false;
}

BreakClass ClassOf(const char* s) {
  const std::uint32_t c = NextCodePoint(s);
  if (OneOf(c, kHangingMarks)) return {Script::kPunctuation, true, false, true, false};
  if (OneOf(c, kClosingBrackets)) return {Script::kPunctuation, true, false, false, true};
  if (OneOf(c, kClosingMarks)) return {Script::kPunctuation, true, false, false, false};
  if (OneOf(c, kOpeningMarks)) return {Script::kPunctuation, false, true, false, false};
  const bool small = OneOf(c, kSmallKana);
  if (c >= 0x3041 && c <= 0x309F) return {Script::kHiragana, small, false, false, false};
  if ((c >= 0x30A0 && c <= 0x30FF) || (c >= 0xFF66 && c <= 0xFF9F)) {
    return {Script::kKatakana, small, false, false, false};
  }
  if ((c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF)) {
    return {Script::kKanji, false, false, false, false};
  }
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
    return {Script::kWord, false, false, false, false};
  }
  if (c == ' ') return {Script::kSpace, false, false, false, false};
  return {Script::kOther, false, false, false, false};
}

// Whether a line may end between two characters.
bool MayBreak(const BreakClass& before, const BreakClass& after) {
  return !after.noStart && !before.noEnd && !(before.script == Script::kWord && after.script == Script::kWord);
}

// Where a line may end in a language written with spaces: after a space, before what is not one. Japanese
// within it (a stage's name) still breaks by its own rules.
bool MayBreakWords(const BreakClass& before, const BreakClass& after) {
  const auto japanese = [](const BreakClass& c) {
    return c.script == Script::kHiragana || c.script == Script::kKatakana || c.script == Script::kKanji;
  };
  if (japanese(before) || japanese(after)) return MayBreak(before, after);
  return before.script == Script::kSpace && after.script != Script::kSpace;
}

// How poor a place that is for the end of a line: none after punctuation, a space or a particle; most inside a
// word, a katakana one above all.
int BreakPenalty(const BreakClass& before, const BreakClass& after) {
  if (before.bracket && after.script == Script::kHiragana) return 20;  // 「…」を: the particle goes with it
  if (before.script == Script::kPunctuation || before.script == Script::kSpace || after.noEnd) return 0;
  if (before.script == Script::kHiragana) return after.script == Script::kHiragana ? 20 : 1;
  if (before.script == after.script) return before.script == Script::kKatakana ? 30 : 20;
  if (before.script == Script::kKanji && after.script == Script::kHiragana) return 20;
  return 15;
}

}  // namespace

int AppendTyped(char* text, int capacity, int maxBytes, const char* typed) {
  int refused = 0;
  int used = static_cast<int>(std::strlen(text));
  int sjis = ShiftJisLength(text);
  if (sjis < 0) sjis = maxBytes;  // a text we did not make: accept nothing more
  for (const char* p = typed; *p != '\0';) {
    const int n = Utf8CharLength(p);
    char one[8] = {};
    std::memcpy(one, p, static_cast<std::size_t>(n));
    p += n;
    const int bytes = TypedCharacterBytes(one);
    if (bytes < 0 || sjis + bytes > maxBytes || used + n + 1 > capacity) {
      ++refused;
      continue;
    }
    std::memcpy(text + used, one, static_cast<std::size_t>(n) + 1);
    used += n;
    sjis += bytes;
  }
  return refused;
}

bool RemoveLastCharacter(char* text) {
  if (text[0] == '\0') return false;
  char* last = text;
  for (char* p = text; *p != '\0'; p += Utf8CharLength(p)) last = p;
  *last = '\0';
  return true;
}

namespace {

// One paragraph being broken into lines: its characters' byte offsets and what each boundary allows.
constexpr int kMaxWrapChars = 256;  // longer paragraphs are broken greedily
constexpr int kMaxBalancedLines = 16;

struct Paragraph {
  const char* text;
  int count = 0;                       // characters
  int at[kMaxWrapChars + 1];           // byte offset of each character, and of the end
  bool mayBreak[kMaxWrapChars + 1];    // before character i
  int penalty[kMaxWrapChars + 1];      // of a break before character i
  bool hangs[kMaxWrapChars + 1];       // character i may stand past the line's end
  TextWidthFn width;
  int maxWidth;
  char line[512];

  // Width of characters [from, to); -1 when they do not fit the buffer.
  int Width(int from, int to) {
    const int bytes = at[to] - at[from];
    if (bytes >= static_cast<int>(sizeof line)) return -1;
    std::memcpy(line, text + at[from], static_cast<std::size_t>(bytes));
    line[bytes] = '\0';
    return width(line);
  }
  // Characters [from, to) fit on a line: full stops and commas at its end may stand past the width.
  bool Fits(int from, int to) {
    int end = to;
    while (end > from + 1 && hangs[end - 1]) --end;
    const int w = Width(from, end);
    return w >= 0 && (w <= maxWidth || end - from == 1);
  }
  // Where the line that starts at `from` ends when filled as far as it goes: at the last allowed break that
  // fits, or, when `forced` and none does, after the last character that fits. 0: no allowed break fits.
  int FillLine(int from, bool forced) {
    int best = 0;
    int lastFit = from + 1;
    for (int to = from + 1; to <= count; ++to) {
      if (!Fits(from, to)) break;
      lastFit = to;
      if (to == count || mayBreak[to]) best = to;
    }
    return best != 0 ? best : (forced ? lastFit : 0);
  }
};

Paragraph g_paragraph;
double g_cost[kMaxBalancedLines + 1][kMaxWrapChars + 1];
int g_from[kMaxBalancedLines + 1][kMaxWrapChars + 1];

}  // namespace

int WrapText(const char* text, int maxWidth, TextWidthFn width, int* starts, int* lengths, int maxLines) {
  int count = 0;
  const auto emit = [&](int start, int length) {
    if (count < maxLines) {
      starts[count] = start;
      lengths[count] = length;
      ++count;
    }
  };
  const int emWidth = width(Text(TextId::kWrapEm));
  const int em = emWidth > 0 ? emWidth : 1;
  // Japanese breaks between characters; other languages between words, their spaces standing past the end.
  const bool words = std::strcmp(CurrentLanguage(), "ja") != 0;
  const auto emitLine = [&](int start, int length) {
    while (words && length > 0 && text[start + length - 1] == ' ') --length;
    emit(start, length);
  };
  int paragraphStart = 0;
  for (;;) {
    int paragraphEnd = paragraphStart;
    while (text[paragraphEnd] != '\0' && text[paragraphEnd] != '\n') ++paragraphEnd;
    const bool last = text[paragraphEnd] == '\0';
    if (paragraphEnd == paragraphStart) {
      if (!last || count == 0) emit(paragraphStart, 0);
      if (last) break;
      paragraphStart = paragraphEnd + 1;
      continue;
    }
    // Up to kMaxWrapChars characters at a time; a longer paragraph goes on in the next piece.
    Paragraph& p = g_paragraph;
    p.text = text;
    p.width = width;
    p.maxWidth = maxWidth;
    p.count = 0;
    int pos = paragraphStart;
    BreakClass previous{};
    while (pos < paragraphEnd && p.count < kMaxWrapChars) {
      int n = Utf8CharLength(text + pos);
      if (pos + n > paragraphEnd) n = paragraphEnd - pos;
      const BreakClass now = ClassOf(text + pos);
      p.at[p.count] = pos;
      p.mayBreak[p.count] = p.count > 0 && (words ? MayBreakWords(previous, now) : MayBreak(previous, now));
      p.penalty[p.count] = p.count > 0 ? BreakPenalty(previous, now) : 0;
      p.hangs[p.count] = now.hangs || (words && now.script == Script::kSpace);
      previous = now;
      ++p.count;
      pos += n;
    }
    p.at[p.count] = pos;
    p.mayBreak[p.count] = true;
    p.penalty[p.count] = 0;

    // The fewest lines that break only where breaking is allowed.
    int lines = 0;
    bool allowed = true;
    for (int from = 0; from < p.count && allowed; ++lines) {
      const int to = p.FillLine(from, false);
      allowed = to != 0;
      from = to;
    }
    if (!allowed || lines > kMaxBalancedLines) {
      // Something wider than a line: fill each line as far as it goes.
      for (int from = 0; from < p.count;) {
        const int to = p.FillLine(from, true);
        emitLine(p.at[from], p.at[to] - p.at[from]);
        from = to;
      }
    } else {
      // As many lines, with the breaks that keep them closest to even and fall at the best places, so that
      // no line is a lone tail.
      const int total = p.Width(0, p.count);
      const double even = (total >= 0 ? total : maxWidth) / static_cast<double>(lines);
      constexpr double kUnset = 1e300;
      for (int k = 0; k <= lines; ++k) {
        for (int j = 0; j <= p.count; ++j) g_cost[k][j] = kUnset;
      }
      g_cost[0][0] = 0;
      for (int k = 1; k <= lines; ++k) {
        for (int from = 0; from < p.count; ++from) {
          if (g_cost[k - 1][from] == kUnset) continue;
          for (int to = from + 1; to <= p.count; ++to) {
            if (!p.Fits(from, to)) break;
            if (!p.mayBreak[to]) continue;
            const double off = (p.Width(from, to) - even) / em;
            const double cost = g_cost[k - 1][from] + off * off / 8 + p.penalty[to];
            if (cost < g_cost[k][to]) {
              g_cost[k][to] = cost;
              g_from[k][to] = from;
            }
          }
        }
      }
      int ends[kMaxBalancedLines + 1];
      ends[lines] = p.count;
      for (int k = lines; k > 0; --k) ends[k - 1] = g_from[k][ends[k]];
      for (int k = 0; k < lines; ++k) emitLine(p.at[ends[k]], p.at[ends[k + 1]] - p.at[ends[k]]);
    }
    if (pos < paragraphEnd) {
      paragraphStart = pos;  // the rest of an overlong paragraph
      continue;
    }
    if (last) break;
    paragraphStart = paragraphEnd + 1;
  }
  return count;
}

}  // namespace ui
