// Unit tests of the SDL backend's pure pieces: key numbering, picture placement, scaling, schedule, text editing,
// the settings file's text, the first window's scale and the command line.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/sdl/sdl_internal.h"
#include "tests/support/ui_layout_names.h"

using namespace sdl_detail;

namespace {

// An SDL scancode and the number the programs know that key by.
struct KeyCase {
  SDL_Scancode sdl;
  int key;
};

// Keys that share a keypad key's legend lie 128 above it: keypad 7 is 71 and Home 199, keypad 0 is
// 82 and Insert 210, the keypad's period is 83 and Delete 211. Mixing up the two groups would make
// the keypad act as the navigation keys.
TEST(PlatformKeyOf, MapsToTheClassicPcNumbering) {
  const KeyCase cases[] = {
      {SDL_SCANCODE_ESCAPE, Key::kEscape}, {SDL_SCANCODE_RETURN, Key::kReturn}, {SDL_SCANCODE_A, Key::kA},
      {SDL_SCANCODE_B, 48}, {SDL_SCANCODE_C, 46}, {SDL_SCANCODE_D, 32}, {SDL_SCANCODE_E, 18}, {SDL_SCANCODE_F, 33},
      {SDL_SCANCODE_G, 34}, {SDL_SCANCODE_Z, Key::kZ}, {SDL_SCANCODE_X, Key::kX}, {SDL_SCANCODE_M, 50},
      {SDL_SCANCODE_SPACE, Key::kSpace}, {SDL_SCANCODE_F1, Key::kF1}, {SDL_SCANCODE_F2, Key::kF2},
      {SDL_SCANCODE_F3, Key::kF3}, {SDL_SCANCODE_F10, 68}, {SDL_SCANCODE_F11, Key::kF11}, {SDL_SCANCODE_F12, 88},
      {SDL_SCANCODE_LSHIFT, Key::kLeftShift}, {SDL_SCANCODE_RSHIFT, Key::kRightShift},
      {SDL_SCANCODE_LCTRL, Key::kLeftCtrl}, {SDL_SCANCODE_RCTRL, Key::kRightCtrl}, {SDL_SCANCODE_LALT, Key::kLeftAlt},
      {SDL_SCANCODE_RALT, Key::kRightAlt}, {SDL_SCANCODE_UP, Key::kUp}, {SDL_SCANCODE_LEFT, Key::kLeft},
      {SDL_SCANCODE_RIGHT, Key::kRight}, {SDL_SCANCODE_DOWN, Key::kDown}, {SDL_SCANCODE_HOME, 199},
      {SDL_SCANCODE_PAGEUP, 201}, {SDL_SCANCODE_END, 207}, {SDL_SCANCODE_PAGEDOWN, 209}, {SDL_SCANCODE_INSERT, 210},
      {SDL_SCANCODE_DELETE, 211}, {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_KP_DIVIDE, 181},
      {SDL_SCANCODE_1, Key::k1}, {SDL_SCANCODE_9, 10}, {SDL_SCANCODE_0, Key::k0},
      {SDL_SCANCODE_BACKSPACE, Key::kBackspace}, {SDL_SCANCODE_TAB, Key::kTab}, {SDL_SCANCODE_Q, Key::kQ},
      {SDL_SCANCODE_P, Key::kP}, {SDL_SCANCODE_L, Key::kL}, {SDL_SCANCODE_KP_7, 71}, {SDL_SCANCODE_KP_0, 82},
      {SDL_SCANCODE_KP_PERIOD, 83}, {SDL_SCANCODE_NUMLOCKCLEAR, 69}, {SDL_SCANCODE_PAUSE, 197},
      {SDL_SCANCODE_PRINTSCREEN, 183}, {SDL_SCANCODE_INTERNATIONAL3, 0x7D}, {SDL_SCANCODE_INTERNATIONAL4, 0x79},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(PlatformKeyOf(c.sdl), c.key) << SDL_GetScancodeName(c.sdl);
  }
}

// The loops rely on SDL's scancodes being consecutive: the letters are followed by 1 to 9 and then
// 0, the arrows run right, left, down, up, and the eight modifiers run from left Ctrl to the right
// GUI key. That makes 60 keys.
TEST(PlatformKeyOf, EveryLetterDigitAndFunctionKeyHasItsOwnNumber) {
  std::set<int> seen;
  std::vector<SDL_Scancode> keys;
  for (int sc = SDL_SCANCODE_A; sc <= SDL_SCANCODE_0; ++sc) keys.push_back(static_cast<SDL_Scancode>(sc));
  for (int sc = SDL_SCANCODE_F1; sc <= SDL_SCANCODE_F12; ++sc) keys.push_back(static_cast<SDL_Scancode>(sc));
  for (int sc = SDL_SCANCODE_RIGHT; sc <= SDL_SCANCODE_UP; ++sc) keys.push_back(static_cast<SDL_Scancode>(sc));
  for (int sc = SDL_SCANCODE_LCTRL; sc <= SDL_SCANCODE_RGUI; ++sc) keys.push_back(static_cast<SDL_Scancode>(sc));
  for (SDL_Scancode sc : keys) {
    const int key = PlatformKeyOf(sc);
    // Zero stands for no key, so a key missing from the mapping fails here.
    EXPECT_GT(key, 0) << SDL_GetScancodeName(sc);
    // insert() reports false when the number is already in the set, which means two keys could not
    // be told apart.
    EXPECT_TRUE(seen.insert(key).second) << SDL_GetScancodeName(sc) << " shares " << key;
  }
}

// A scancode from outside has to be checked at both ends before it is used for a lookup.
// SDL_NUM_SCANCODES is the first value past the end, and SDL_SCANCODE_UNKNOWN is in range but has
// no key.
TEST(PlatformKeyOf, OutOfRangeAndUnknownGiveNothing) {
  EXPECT_EQ(PlatformKeyOf(-1), 0);
  EXPECT_EQ(PlatformKeyOf(SDL_NUM_SCANCODES), 0);
  EXPECT_EQ(PlatformKeyOf(1 << 30), 0);
  EXPECT_EQ(PlatformKeyOf(SDL_SCANCODE_UNKNOWN), 0);
}

// A window size and the view it must get; the three values given are the scale and the two
// offsets, and only these are compared.
struct ViewCase {
  int w, h;
  View expected;
};

// 1279x960 is one column short of 2x, so it drops to 1x; half of the spare 639 columns is 319,
// rounded down, and the odd column falls to the right. At 3840x2160 the width would allow 6x but
// the height only 4x. Below 640x480 the scale stays 1 and the offsets turn negative.
TEST(FitView, LargestWholeScaleCentred) {
  const ViewCase cases[] = {
      {640, 480, {1, 0, 0}},        {1280, 960, {2, 0, 0}},     {1280, 1024, {2, 0, 32}},
      {1279, 960, {1, 319, 240}},   {1920, 1080, {2, 320, 60}}, {1920, 1440, {3, 0, 0}},
      {700, 500, {1, 30, 10}},      {600, 400, {1, -20, -40}},  {3840, 2160, {4, 640, 120}},
  };
  for (const ViewCase& c : cases) {
    const View v = FitView(c.w, c.h);
    EXPECT_EQ(v.scale, c.expected.scale) << c.w << "x" << c.h;
    EXPECT_EQ(v.offsetX, c.expected.offsetX) << c.w << "x" << c.h;
    EXPECT_EQ(v.offsetY, c.expected.offsetY) << c.w << "x" << c.h;
  }
}

// The last argument is the upper limit: 3840x2160 has room for 4x, yet the answer is 2. The lower
// limit of 1 holds even where 1x itself does not fit.
TEST(LargestScaleFitting, OpensAtMostTwice) {
  EXPECT_EQ(LargestScaleFitting(1280, 1024, 2), 2);
  EXPECT_EQ(LargestScaleFitting(3840, 2160, 2), 2);
  EXPECT_EQ(LargestScaleFitting(1366, 768, 2), 1);  // 960 rows do not fit
  EXPECT_EQ(LargestScaleFitting(800, 600, 2), 1);
  EXPECT_EQ(LargestScaleFitting(320, 200, 2), 1);  // never below 1
}

// A view, a window position and the picture position it must lead to.
struct MouseCase {
  View view;
  int wx, wy, px, py;
};

// Both window columns 200 and 201 show picture column 100 at 2x. Row 31 lies just above a picture
// that starts at 32 and has to give -1; dividing toward zero would give row 0 and place the mouse
// inside the picture. Past the far end the result is not clamped either: (1600 - 320) / 2 = 640,
// one beyond the last column.
TEST(WindowToPicture, UndoesScaleAndOffset) {
  const MouseCase cases[] = {
      {{2, 0, 0}, 200, 100, 100, 50}, {{2, 0, 0}, 201, 101, 100, 50}, {{2, 0, 0}, 1279, 959, 639, 479},
      {{2, 0, 32}, 0, 32, 0, 0},      {{2, 0, 32}, 0, 31, 0, -1},     {{1, 319, 240}, 318, 239, -1, -1},
      {{3, 0, 0}, 5, 8, 1, 2},        {{2, 320, 60}, 1600, 1020, 640, 480},
  };
  for (const MouseCase& c : cases) {
    int px = 0;
    int py = 0;
    WindowToPicture(c.view, c.wx, c.wy, &px, &py);
    EXPECT_EQ(px, c.px) << c.wx << "," << c.wy;
    EXPECT_EQ(py, c.py) << c.wx << "," << c.wy;
  }
}

TEST(ScalePicture, EveryWindowPixelIsItsPictureOrBlack) {
  std::vector<std::uint32_t> picture(kPixelCount);
  for (int i = 0; i < kPixelCount; ++i) picture[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFFu;
  // 1921x1081 leaves an odd number of spare pixels both ways, so its bars are 320 and 321 wide, 60
  // and 61 high. 600x400 cuts the picture on all sides.
  const int sizes[][2] = {{640, 480}, {1280, 960}, {1280, 1024}, {700, 500}, {600, 400}, {1921, 1081}, {1920, 1440}};
  for (const auto& size : sizes) {
    const int w = size[0];
    const int h = size[1];
    const int pitch = w + 3;  // a padded pitch must not matter
    std::vector<std::uint32_t> window(static_cast<std::size_t>(pitch) * h, 0xDEADBEEFu);
    const View v = FitView(w, h);
    ScalePicture(window.data(), w, h, pitch, 0xFF000000u, picture.data(), v, 0, h);
    int wrong = 0;
    for (int y = 0; y < h && wrong < 5; ++y) {
      for (int x = 0; x < w && wrong < 5; ++x) {
        int px = 0;
        int py = 0;
        // The mouse mapping decides which picture pixel belongs here, so this also checks that
        // drawing and mouse agree on every window pixel.
        WindowToPicture(v, x, y, &px, &py);
        const bool inside = px >= 0 && px < kScreenWidth && py >= 0 && py < kScreenHeight;
        // A cut block at a clipped edge may show black; everything else is the picture's pixel.
        const std::uint32_t got = window[static_cast<std::size_t>(y) * pitch + x];
        // Picture pixels carry the alpha passed in, while bars are plain zero.
        const std::uint32_t want = inside ? (picture[py * kScreenWidth + px] | 0xFF000000u) : 0u;
        // Black is accepted in place of the picture only where an offset is negative, which in
        // this table means 600x400.
        if (got != want && !(got == 0 && (v.offsetX < 0 || v.offsetY < 0))) {
          ADD_FAILURE() << w << "x" << h << " at " << x << "," << y << ": " << std::hex << got << " want " << want;
          ++wrong;
        }
      }
    }
    // The padding beyond each row is never written.
    EXPECT_EQ(window[static_cast<std::size_t>(w)], 0xDEADBEEFu) << w << "x" << h;
  }
}

TEST(ScalePicture, ABandTouchesOnlyItsOwnRows) {
  std::vector<std::uint32_t> picture(kPixelCount, 0x00ABCDEFu);
  const int w = 1280;
  const int h = 1024;
  const View v = FitView(w, h);  // 2x, 32 rows of black above and below
  // The fill is neither black nor the picture's colour, so rows the band must leave alone can be
  // recognised.
  std::vector<std::uint32_t> window(static_cast<std::size_t>(w) * h, 0x11111111u);
  // Picture rows 100 to 149 at 2x below the 32 black rows: window rows 232 to 331.
  const int top = v.offsetY + 2 * 100;
  const int bottom = v.offsetY + 2 * 150;
  ScalePicture(window.data(), w, h, w, 0, picture.data(), v, top, bottom);
  for (int y = 0; y < h; ++y) {
    const std::uint32_t want = (y >= top && y < bottom) ? 0x00ABCDEFu : 0x11111111u;
    // The picture is as wide as this window, so columns 7 and w - 1 both belong to it; the second
    // one checks that a row is filled to its end.
    ASSERT_EQ(window[static_cast<std::size_t>(y) * w + 7], want) << y;
    ASSERT_EQ(window[static_cast<std::size_t>(y) * w + w - 1], want) << y;
  }
  // A band reaching past the buffer is clipped to it.
  ScalePicture(window.data(), w, h, w, 0, picture.data(), v, -50, h + 50);
  // After the clipped call the first and last window rows are black bars and row 32 is the
  // picture's first.
  EXPECT_EQ(window[0], 0u);
  EXPECT_EQ(window[static_cast<std::size_t>(h - 1) * w], 0u);
  EXPECT_EQ(window[static_cast<std::size_t>(v.offsetY) * w], 0x00ABCDEFu);
}

// Each deadline is worked out from the start and the frame number, not from the deadline before.
// Adding 16666666 sixty times would give 999999960, 40 ns short in every second. The day-long case
// of 5184000 frames also needs 64-bit arithmetic, since the frame number times a second in
// nanoseconds passes 5 * 10^15.
TEST(FrameDeadlineNs, SixtyFramesAreExactlyOneSecondWithoutDrift) {
  EXPECT_EQ(FrameDeadlineNs(1000, 0), 1000);
  EXPECT_EQ(FrameDeadlineNs(0, 1), 16666666);
  EXPECT_EQ(FrameDeadlineNs(0, 3), 50000000);
  EXPECT_EQ(FrameDeadlineNs(0, 60), 1000000000);
  EXPECT_EQ(FrameDeadlineNs(5, 60 * 3600 * 24), 5 + 86400LL * 1000000000LL);
  for (std::int64_t n = 0; n < 600; ++n) {
    // A frame lasts 16666666 and two thirds ns. Rounded down, the first deadlines are 16666666,
    // 33333333 and 50000000, so the gaps are one short and two long ones, and no gap may differ by
    // more.
    const std::int64_t gap = FrameDeadlineNs(0, n + 1) - FrameDeadlineNs(0, n);
    EXPECT_TRUE(gap == 16666666 || gap == 16666667) << n;
  }
}

// There are two separate limits: `maxBytes` counts the text as Shift-JIS, while `capacity` is the
// size of the UTF-8 buffer with its closing zero. `refused` is the number of typed characters left
// out.
struct AppendCase {
  const char* start;
  int maxBytes;
  int capacity;
  const char* typed;
  const char* expected;
  int refused;
};

// A character is taken whole or not at all, and the text already there stays. A refused character
// does not end the input: in "a😀b" the b is still added. The limits bite separately: "あいう" against
// 4 stops at the Shift-JIS count, while "あいうえ" with a capacity of 10 stops at the buffer.
TEST(AppendTyped, KeepsWithinShiftJisBytesAndRefusesWhatCannotShow) {
  const AppendCase cases[] = {
      {"", 40, kInputTextBufferSize, "stage1", "stage1", 0},
      {"", 4, kInputTextBufferSize, "あいう", "あい", 1},         // two bytes each
      {"abc", 4, kInputTextBufferSize, "あ", "abc", 1},           // would be five
      {"abc", 4, kInputTextBufferSize, "dあ", "abcd", 1},
      {"", 3, kInputTextBufferSize, "ｱｲｳｴ", "ｱｲｳ", 1},            // half-width kana: one byte, three UTF-8 bytes
      {"", 40, kInputTextBufferSize, "a😀b", "ab", 1},            // no code page 932 form
      {"", 40, kInputTextBufferSize, "a\tb\x7f", "ab", 2},        // control characters
      {"", 40, kInputTextBufferSize, "①髙", "①髙", 0},            // the code page's own extensions
      {"", 64, 10, "あいうえ", "あいう", 1},                      // nine UTF-8 bytes fill ten with the zero
      {"", 0, kInputTextBufferSize, "a", "", 1},
  };
  for (const AppendCase& c : cases) {
    char text[kInputTextBufferSize];
    // AppendTyped adds to the text in place, so each case starts from its own copy in a full-size
    // buffer, even when a smaller capacity is passed.
    std::strcpy(text, c.start);
    EXPECT_EQ(AppendTyped(text, c.capacity, c.maxBytes, c.typed), c.refused) << c.typed;
    EXPECT_STREQ(text, c.expected) << c.typed;
  }
}

TEST(AppendTyped, SixtyFourByteLimitOfThreeByteCharactersFillsTheWholeBuffer) {
  char text[kInputTextBufferSize] = "";
  std::string typed;
  for (int i = 0; i < 70; ++i) typed += "ｱ";  // 3 UTF-8 bytes, 1 Shift-JIS byte each
  // More is typed than fits: 64 of the 70 characters are kept. They take 192 bytes of UTF-8, so
  // the buffer must hold at least 193.
  AppendTyped(text, kInputTextBufferSize, 64, typed.c_str());
  EXPECT_EQ(std::strlen(text), 64u * 3u);
}

// The characters take one, three and three bytes. Cutting a single byte would leave a broken
// character at the end, so each call has to go back to the last lead byte. An empty text is left
// as it is and gives false.
TEST(RemoveLastCharacter, RemovesAWholeCharacter) {
  char text[32] = "aあｱ";
  ASSERT_TRUE(RemoveLastCharacter(text));
  EXPECT_STREQ(text, "aあ");
  ASSERT_TRUE(RemoveLastCharacter(text));
  EXPECT_STREQ(text, "a");
  ASSERT_TRUE(RemoveLastCharacter(text));
  EXPECT_STREQ(text, "");
  EXPECT_FALSE(RemoveLastCharacter(text));
}

// Every character 10 pixels wide, whatever it is.
int TenPerCharacter(const char* utf8) {
  // Counts the bytes that begin a character. UTF-8 continuation bytes have 10 as their top bits
  // and are skipped, so "あ", three bytes long, counts once.
  int n = 0;
  for (const char* p = utf8; *p != '\0'; ++p) {
    if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++n;
  }
  return n * 10;
}

// A text, the width it may take in pixels, and the lines it must be broken into.
struct WrapCase {
  const char* text;
  int maxWidth;
  std::vector<std::string> lines;
};

// With 10 pixels per character a width of 30 holds three. "あいう。" comes out 40 wide, because the
// full stop may stand past the edge. An empty text still gives one empty line, and a width below
// one character still moves on by one each time, so the breaking always comes to an end.
TEST(WrapText, BreaksBetweenCharactersAndKeepsClosingMarks) {
  const WrapCase cases[] = {
      {"abcdef", 30, {"abc", "def"}},
      {"abcdefg", 30, {"abc", "def", "g"}},
      {"ab\ncd", 100, {"ab", "cd"}},
      {"あいう。えお", 30, {"あいう。", "えお"}},  // the full stop never starts a line
      {"", 30, {""}},
      {"abc", 5, {"a", "b", "c"}},  // narrower than one character: one per line, never none
  };
  for (const WrapCase& c : cases) {
    // WrapText gives byte positions and byte lengths into the text and copies nothing; the last
    // argument tells it how many entries the arrays hold.
    int starts[16];
    int lengths[16];
    const int n = WrapText(c.text, c.maxWidth, TenPerCharacter, starts, lengths, 16);
    std::vector<std::string> got;
    for (int i = 0; i < n; ++i) got.emplace_back(c.text + starts[i], static_cast<std::size_t>(lengths[i]));
    EXPECT_EQ(got, c.lines) << c.text;
  }
}

// The message box's font: full-width characters 16 pixels wide, the rest 8.
int SixteenPerFullWidth(const char* utf8) {
  int w = 0;
  for (const char* p = utf8; *p != '\0'; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    // The lead byte alone decides the width: ASCII counts 8, and everything else counts 16.
    if ((c & 0xC0) != 0x80) w += c < 0x80 ? 8 : 16;
  }
  return w;
}

std::vector<std::string> Wrapped(const char* text, int maxWidth, TextWidthFn width) {
  // Room for 16 lines: a text that needs more would lose its end here, so the texts and widths
  // used have to stay below that.
  int starts[16];
  int lengths[16];
  const int n = WrapText(text, maxWidth, width, starts, lengths, 16);
  std::vector<std::string> lines;
  for (int i = 0; i < n; ++i) lines.emplace_back(text + starts[i], static_cast<std::size_t>(lengths[i]));
  return lines;
}

// The programs' own messages in the message box's 440 pixels: as few lines as before, close to even, broken
// after punctuation or a particle rather than inside a word, so no line is a lone tail.
TEST(WrapText, MessagesBreakAtSensiblePointsIntoEvenLines) {
  // The first message has 29 characters, 464 pixels. Filling the first line with the 27 that fit
  // would leave a tail of two, so the break comes after the particle, at 18 and 11. The message of
  // 24 characters fits in 384 pixels and stays on one line at 440; at 300 it breaks after its full
  // stop.
  const WrapCase cases[] = {
      {"データが、エディタデータフォルダ内に正常に保存されました。", 440,
       {"データが、エディタデータフォルダ内に", "正常に保存されました。"}},
      {"データが開けません。ファイル名の入力を誤ったか、ファイルが存在しません。ステージ選択画面にもどります。", 440,
       {"データが開けません。ファイル名の入力を誤ったか、", "ファイルが存在しません。ステージ選択画面にもどります。"}},
      {"データが開けません。ファイル名の入力を誤った可能性があるか、ファイルが存在しません。", 440,
       {"データが開けません。ファイル名の入力を誤った", "可能性があるか、ファイルが存在しません。"}},
      {"データのファイル名が見つからないため、データが書き込めません。一度新規作成をしてください。", 440,
       {"データのファイル名が見つからないため、データが", "書き込めません。一度新規作成をしてください。"}},
      {"セーブデータが開けません。データを初期化します。", 440, {"セーブデータが開けません。データを初期化します。"}},
      {"セーブデータが開けません。データを初期化します。", 300, {"セーブデータが開けません。", "データを初期化します。"}},
      {"ステージ「ラストステージ」をクリアしました！", 300, {"ステージ「ラストステージ」を", "クリアしました！"}},
  };
  for (const WrapCase& c : cases) EXPECT_EQ(Wrapped(c.text, c.maxWidth, SixteenPerFullWidth), c.lines) << c.text;
}

// No line begins with closing punctuation, the prolonged sound mark or a small kana, nor ends with an opening
// bracket; full stops and commas may stand past the width rather than begin a line.
TEST(WrapText, KeepsJapaneseLineBreakingRules) {
  // Several breaks come earlier than the rules demand. In "あいうえお！" a break before お would keep the
  // mark off the line's start, but the expected lines have three characters each instead of four
  // and two.
  const WrapCase cases[] = {
      {"あいうえ。", 40, {"あいうえ。"}},          // the stop stands past the width
      {"あいうえお！", 40, {"あいう", "えお！"}},  // "！" takes the character before it along
      {"あいうえき」", 40, {"あいう", "えき」"}},
      {"あいうえきゃ", 40, {"あいう", "えきゃ"}},
      {"アイウエエッ", 40, {"アイウ", "エエッ"}},
      {"アイウエカー", 40, {"アイウ", "エカー"}},
      {"あいう「え」", 40, {"あいう", "「え」"}},  // never "あいう「" then "え」"
      {"abc de fgh", 60, {"abc ", "de fgh"}},      // words stay whole
  };
  for (const WrapCase& c : cases) EXPECT_EQ(Wrapped(c.text, c.maxWidth, TenPerCharacter), c.lines) << c.text;

  const char* const sentences[] = {
      "データが、エディタデータフォルダ内に正常に保存されました。",
      "「ちょっと待って」と言ったけれど、ボールはもうパドルを離れていた。",
      "ステージ１はＡを押してね！ステージ２はＢを押してね！",
  };
  const std::vector<std::string> noStart = {"。", "、", "」", "！", "？", "ー", "っ", "ょ", "ッ", "ァ"};
  for (const char* text : sentences) {
    // Each sentence is tried at every width from 4 to 30 characters, which puts the edge next to
    // each kind of mark in turn.
    for (int width = 40; width <= 300; width += 10) {
      const std::vector<std::string> lines = Wrapped(text, width, TenPerCharacter);
      std::string joined;
      for (const std::string& line : lines) {
        joined += line;
        // rfind with position 0 can match only at the start of the line, so this asks whether the
        // line begins with the mark.
        for (const std::string& mark : noStart) EXPECT_NE(line.rfind(mark, 0), 0u) << text << " at " << width;
        // The opening bracket is three bytes in UTF-8, so the last three bytes are compared.
        EXPECT_FALSE(line.size() >= 3 && line.compare(line.size() - 3, 3, "「") == 0) << text << " at " << width;
      }
      // Put together again, the lines must give the sentence itself: breaking may neither drop nor
      // repeat a character.
      EXPECT_EQ(joined, text) << width;
    }
  }
}

// The arrays have two entries and the text four lines. The count returned is that of the lines
// stored, so a caller can loop up to it without leaving its arrays.
TEST(WrapText, DropsLinesBeyondTheLimit) {
  int starts[2];
  int lengths[2];
  EXPECT_EQ(WrapText("a\nb\nc\nd", 100, TenPerCharacter, starts, lengths, 2), 2);
}

}  // namespace

namespace {

// As for the window's size: two scales with 0 for none, the usable desktop, the frame, and the
// whole scale that must be chosen.
struct ScaleCase {
  const char* name;
  int asked, remembered, usableW, usableH;
  WindowFrame frame;
  int scale;
};

// The frame counts in both directions. With this one a 2x window needs 1282x985: too high for
// 1280x960, too wide for 1280x1024 by two columns, and fitting on 1920x1080. The frame of 2000 is
// larger than the desktop itself, so it is ignored and 2x fits exactly. Scales outside 1 to 8 are
// treated as not given, whether asked or remembered.
TEST(ChooseWindowScale, LargestWholeScaleWhoseWindowAndFrameFit) {
  const WindowFrame none{0, 0, 0, 0};
  const WindowFrame openbox{20, 1, 5, 1};
  const ScaleCase cases[] = {
      {"1280x960 under a window manager: 2x plus its title bar overflows", 0, 0, 1280, 960, openbox, 1},
      {"1280x960 without frames", 0, 0, 1280, 960, none, 2},
      {"1280x1024 under a window manager: the side borders overflow at 2x", 0, 0, 1280, 1024, openbox, 1},
      {"1920x1080 under a window manager", 0, 0, 1920, 1080, openbox, 2},
      {"2560x1440 desktop", 0, 0, 2560, 1440, openbox, 2},
      {"3840x2160 desktop", 0, 0, 3840, 2160, openbox, 4},
      {"never above 8", 0, 0, 100000, 100000, none, kMaxWindowScale},
      {"a desktop smaller than 1x still gets 1x", 0, 0, 600, 400, openbox, 1},
      {"a frame wider than the desktop counts as none", 0, 0, 1280, 960, {2000, 0, 0, 0}, 2},
      {"remembered and fitting", 0, 1, 1920, 1200, openbox, 1},
      {"remembered but too large now", 0, 3, 1920, 1200, openbox, 2},
      {"remembered out of range", 0, 9, 1920, 1200, openbox, 2},
      {"asked wins, fitting or not", 3, 1, 1280, 960, openbox, 3},
      {"asked out of range is not asked", 9, 0, 1280, 960, openbox, 1},
  };
  for (const ScaleCase& c : cases) {
    EXPECT_EQ(ChooseWindowScale(c.asked, c.remembered, c.usableW, c.usableH, c.frame), c.scale) << c.name;
  }
}

}  // namespace

#include "program/command_line.h"

namespace {

// Parses PROGRAM ARGS...; `line` names the arguments for the failure messages.
CommandLineAction ParseArgs(const char* program, const std::vector<const char*>& args, StartOptions& options,
                            CommandLineProblem& refused, std::string& line) {
  // The program's name comes first, as in main's arguments. No null pointer follows the last one,
  // so the parser has to go by the count.
  std::vector<const char*> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  line.clear();
  for (const char* a : args) line += std::string(a) + " ";
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options, refused);
}

// In `fullscreen` and `muted`, -1 means that the command line did not say, and 0 in `scale` means
// the same.
struct CommandLineCase {
  std::vector<const char*> args;
  CommandLineAction action;
  int fullscreen, scale, muted;  // the options read, when run
};

// Of several options for one setting the last one wins. Help and version end the reading, so
// "--bogus" after "--version" is no longer looked at. An empty value after '=' is refused and does
// not reach for the next word, and "--scale" does not take "--mute" as its number.
TEST(ParseCommandLine, OptionsHelpVersionAndRefusals) {
  const CommandLineCase cases[] = {
      {{}, CommandLineAction::kRun, -1, 0, -1},
      {{"--fullscreen"}, CommandLineAction::kRun, 1, 0, -1},
      {{"--window"}, CommandLineAction::kRun, 0, 0, -1},
      {{"--fullscreen", "--window"}, CommandLineAction::kRun, 0, 0, -1},
      {{"--window", "--fullscreen", "--mute"}, CommandLineAction::kRun, 1, 0, 1},
      {{"--scale", "3"}, CommandLineAction::kRun, -1, 3, -1},
      {{"--scale=8", "--mute"}, CommandLineAction::kRun, -1, 8, 1},
      {{"--scale", "1", "--scale", "2"}, CommandLineAction::kRun, -1, 2, -1},
      {{"--mute", "--help"}, CommandLineAction::kHelp, -1, 0, -1},
      {{"--version", "--bogus"}, CommandLineAction::kVersion, -1, 0, -1},
      {{"--scale"}, CommandLineAction::kRefused, -1, 0, -1},
      {{"--scale", "0"}, CommandLineAction::kRefused, -1, 0, -1},
      {{"--scale", "9"}, CommandLineAction::kRefused, -1, 0, -1},
      {{"--scale", "12"}, CommandLineAction::kRefused, -1, 0, -1},
      {{"--scale=", "2"}, CommandLineAction::kRefused, -1, 0, -1},
      {{"--scale", "--mute"}, CommandLineAction::kRefused, -1, 0, -1},
      {{"-h"}, CommandLineAction::kRefused, -1, 0, -1},
      {{"--mute", "stage1"}, CommandLineAction::kRefused, -1, 0, -1},
  };
  for (const CommandLineCase& c : cases) {
    // No case expects a 5, so a successful run must have set all three fields, including those not
    // named on the line, and a refused one can be seen to have left `scale` alone.
    StartOptions options{5, 5, 5};
    CommandLineProblem refused;
    std::string line;
    EXPECT_EQ(ParseArgs("nubera-shooter", c.args, options, refused, line), c.action) << line;
    if (c.action == CommandLineAction::kRun) {
      EXPECT_EQ(options.fullscreen, c.fullscreen) << line;
      EXPECT_EQ(options.scale, c.scale) << line;
      EXPECT_EQ(options.muted, c.muted) << line;
    }
    if (c.action == CommandLineAction::kRefused) {
      // A refusal has to bring both the reason and the word it is about.
      EXPECT_NE(refused.problem, nullptr) << line;
      EXPECT_NE(refused.word, nullptr) << line;
      EXPECT_EQ(options.scale, 5) << "a refused line leaves the options alone: " << line;
    }
  }
}

// --record and --play name a file, alone or joined with '='; a recording cannot also be muted or played.
TEST(ParseCommandLine, RecordAndPlay) {
  // A null path means that the option was not given.
  struct Case {
    std::vector<const char*> args;
    CommandLineAction action;
    const char* record;
    const char* play;
  };
  // Everything after the '=' belongs to the name, spaces too. "--recording" shows that an option
  // must match as a whole and not just begin like a known one.
  const Case cases[] = {
      {{"--record", "s.rec"}, CommandLineAction::kRun, "s.rec", nullptr},
      {{"--scale", "2", "--record=/tmp/a b.rec"}, CommandLineAction::kRun, "/tmp/a b.rec", nullptr},
      {{"--play", "s.rec", "--window"}, CommandLineAction::kRun, nullptr, "s.rec"},
      {{"--play=s.rec", "--mute"}, CommandLineAction::kRun, nullptr, "s.rec"},
      {{"--record"}, CommandLineAction::kRefused, nullptr, nullptr},
      {{"--record="}, CommandLineAction::kRefused, nullptr, nullptr},
      {{"--play"}, CommandLineAction::kRefused, nullptr, nullptr},
      {{"--recording", "s.rec"}, CommandLineAction::kRefused, nullptr, nullptr},
      {{"--record", "a.rec", "--mute"}, CommandLineAction::kRefused, nullptr, nullptr},
      {{"--record", "a.rec", "--play", "b.rec"}, CommandLineAction::kRefused, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    StartOptions options;
    CommandLineProblem refused;
    std::string line;
    EXPECT_EQ(ParseArgs("nubera-editor", c.args, options, refused, line), c.action) << line;
    // The paths are compared only for lines that are accepted.
    if (c.action != CommandLineAction::kRun) continue;
    // EXPECT_STREQ takes two null pointers as equal, so it also checks that the option not used
    // stayed null.
    EXPECT_STREQ(options.recordPath, c.record) << line;
    EXPECT_STREQ(options.playPath, c.play) << line;
  }
}

// One stage set or stage file may be named to open; any other word, a second file, or a file with --record or
// --play is refused (a recording's replay would not have the file).
TEST(ParseCommandLine, OpensOneSetOrStageFile) {
  // `open` is the file the line names, or null when it names none.
  struct Case {
    std::vector<const char*> args;
    CommandLineAction action;
    const char* open;
  };
  // The ending decides what counts as a stage file, in capitals or small letters, and may come
  // before or after the options. In "--record a.set" the word is the name of the recording, so the
  // line is accepted and no file is opened.
  const Case cases[] = {
      {{"/home/a/旅.set"}, CommandLineAction::kRun, "/home/a/旅.set"},
      {{"--mute", "stages/boss.DAT"}, CommandLineAction::kRun, "stages/boss.DAT"},
      {{"x.Set", "--window"}, CommandLineAction::kRun, "x.Set"},
      {{}, CommandLineAction::kRun, nullptr},
      {{"a.set", "b.set"}, CommandLineAction::kRefused, nullptr},
      {{"notes.txt"}, CommandLineAction::kRefused, nullptr},
      {{"a.set", "--record", "r.rec"}, CommandLineAction::kRefused, nullptr},
      {{"--play", "r.rec", "a.dat"}, CommandLineAction::kRefused, nullptr},
      {{"--record", "a.set"}, CommandLineAction::kRun, nullptr},
  };
  for (const Case& c : cases) {
    StartOptions options;
    CommandLineProblem refused;
    std::string line;
    EXPECT_EQ(ParseArgs("nubera-shooter", c.args, options, refused, line), c.action) << line;
    if (c.action == CommandLineAction::kRun) {
      EXPECT_STREQ(options.openPath, c.open) << line;
    } else {
      EXPECT_NE(refused.problem, nullptr) << line;
    }
  }
}

// --lang takes a language that has a table, alone or joined with '='; anything else is refused (exit 2).
TEST(ParseCommandLine, LangTakesJapaneseOrEnglish) {
  // `language` is null where the line names none, and also for refused lines, where it is not
  // compared.
  struct LangCase {
    std::vector<const char*> args;
    CommandLineAction action;
    const char* language;
  };
  // The name must match exactly: capitals, an empty value and a path such as "../ja" are refused,
  // and the last of two languages wins.
  const LangCase cases[] = {
      {{"--lang", "en"}, CommandLineAction::kRun, "en"},
      {{"--lang=ja"}, CommandLineAction::kRun, "ja"},
      {{"--lang", "en", "--lang", "ja"}, CommandLineAction::kRun, "ja"},
      {{"--mute"}, CommandLineAction::kRun, nullptr},
      {{"--lang"}, CommandLineAction::kRefused, nullptr},
      {{"--lang", "fr"}, CommandLineAction::kRefused, nullptr},
      {{"--lang", "EN"}, CommandLineAction::kRefused, nullptr},
      {{"--lang="}, CommandLineAction::kRefused, nullptr},
      {{"--lang", "../ja"}, CommandLineAction::kRefused, nullptr},
      {{"--language", "en"}, CommandLineAction::kRefused, nullptr},
  };
  for (const LangCase& c : cases) {
    StartOptions options;
    CommandLineProblem refused;
    std::string line;
    EXPECT_EQ(ParseArgs("nubera-editor", c.args, options, refused, line), c.action) << line;
    if (c.action == CommandLineAction::kRun) {
      EXPECT_STREQ(options.language, c.language) << line;
    } else {
      EXPECT_NE(refused.problem, nullptr) << line;
    }
  }
}

// A refused argument is echoed with its control bytes shown as \xNN, as the runner quotes a script: a word from
// the command line never sends escapes to the terminal.
TEST(RunFromCommandLine, ARefusedArgumentIsEchoedWithoutItsControlBytes) {
  // The name and texts here only fill the structure.
  const ProgramInfo info{"nubera-shooter", ui::TextId::kGameTitle, "a test", "game", nullptr};
  struct Case {
    std::vector<const char*> args;
    const char* shown;  // how the refused word is echoed
  };
  // The bytes C2 9B are the UTF-8 form of a single control character, and both must be shown as
  // hex. The literal is split before 31m because the hex escape would otherwise take in the digits
  // that follow.
  const Case cases[] = {
      {{"--lang", "\x1b]0;x\x07"}, "\\x1B]0;x\\x07"},
      {{"--scale", "\x1b[2J"}, "\\x1B[2J"},
      {{"--bogus\xc2\x9b" "31m"}, "--bogus\\xC2\\x9B31m"},
      {{"\x1b[1m\x7f"}, "\\x1B[1m\\x7F"},
  };
  for (const Case& c : cases) {
    // RunFromCommandLine takes non-const pointers, as main receives them, hence the casts; the
    // strings are literals and must not be written to.
    std::vector<char*> argv = {const_cast<char*>("nubera-shooter")};
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    testing::internal::CaptureStderr();
    // The function passed last stands in for the program and would give 99. The code 2 shows that
    // the refusal came first and the program was not started.
    const int code = RunFromCommandLine(static_cast<int>(argv.size()), argv.data(), info, [] { return 99; });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 2) << err;
    // The raw bytes must be absent and, further down, the readable form present. The second check
    // is needed because an error text that left the word out would pass the first.
    EXPECT_EQ(err.find('\x1b'), std::string::npos) << "an escape reached the terminal: " << err;
    EXPECT_EQ(err.find('\x07'), std::string::npos) << err;
    EXPECT_EQ(err.find("\xc2\x9b"), std::string::npos) << "a C1 control reached the terminal: " << err;
    EXPECT_NE(err.find(c.shown), std::string::npos) << err;
  }
}

}  // namespace

#include "ui/ui_text.h"

namespace {

// Outside Japanese, lines break only after spaces, never inside a word, and the spaces at a break are left
// off both lines; Japanese keeps breaking between characters (the tests above).
TEST(WrapText, OtherLanguagesBreakBetweenWords) {
  // The language is shared state that WrapText goes by, so it has to be put back at the end, or
  // later tests that expect Japanese breaking would fail.
  ASSERT_TRUE(ui::SetLanguage("en"));
  // The first message could fill its first line to exactly 440 pixels, 55 characters, and leave 20
  // over; the break after "be" gives 38 and 37 instead. In "one  two" both spaces at the break
  // disappear.
  const WrapCase cases[] = {
      {"Cannot open the stage. The name may be mistyped, or the file does not exist.", 440,
       {"Cannot open the stage. The name may be", "mistyped, or the file does not exist."}},
      {"Save your changes?", 440, {"Save your changes?"}},
      {"one two three", 80, {"one two", "three"}},
      {"one  two", 40, {"one", "two"}},
      {"unbreakablewordlongerthanaline", 80, {"unbreakabl", "ewordlonge", "rthanaline"}},  // cut only when it must
      {"Open \"ステージ２\"?", 64, {"Open", "\"ステー", "ジ２\"?"}},  // a Japanese name breaks by its own rules
  };
  for (const WrapCase& c : cases) {
    EXPECT_EQ(Wrapped(c.text, c.maxWidth, SixteenPerFullWidth), c.lines) << c.text;
  }
  ASSERT_TRUE(ui::SetLanguage("ja"));
  // With Japanese set again, the space before the break stays at the end of the first line.
  EXPECT_EQ(Wrapped("one two three", 80, SixteenPerFullWidth), (std::vector<std::string>{"one two ", "three"}))
      << "Japanese breaking is unchanged";
}

}  // namespace
