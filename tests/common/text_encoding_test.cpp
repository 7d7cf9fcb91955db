// Shift-JIS byte counting and conversion: the limits of typed names are counted in these bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "common/text_encoding.h"

TEST(TextEncoding, ShiftJisLengthCountsDoubleByteCharactersAsTwo) {
  struct Case {
    const char* text;
    int bytes;
  } cases[] = {{"", 0}, {"abc", 3}, {"ステージ", 8}, {"a漢b", 4}, {"ｱｲｳ", 3}, {"１２", 4}};
  for (const Case& c : cases) EXPECT_EQ(ShiftJisLength(c.text), c.bytes) << c.text;
  EXPECT_EQ(ShiftJisLength("😀"), -1);  // not in code page 932
}

TEST(TextEncoding, TruncateKeepsWholeCharactersWithinTheLimit) {
  char text[64];
  std::strcpy(text, "あいうえお");  // 10 bytes
  EXPECT_EQ(TruncateToShiftJisBytes(text, 5), 4);
  EXPECT_STREQ(text, "あい");
  std::strcpy(text, "abcあ");
  EXPECT_EQ(TruncateToShiftJisBytes(text, 4), 3);
  EXPECT_STREQ(text, "abc");
  std::strcpy(text, "ab😀cd");
  EXPECT_EQ(TruncateToShiftJisBytes(text, 40), 2);
  EXPECT_STREQ(text, "ab");
}

TEST(TextEncoding, RoundTripThroughShiftJis) {
  char sjis[64];
  const int n = Utf8ToShiftJis("イメージパック", sjis, sizeof sjis);
  ASSERT_EQ(n, 14);
  EXPECT_EQ(static_cast<unsigned char>(sjis[0]), 0x83);  // katakana lead byte
  char back[64];
  ASSERT_EQ(ShiftJisToUtf8(sjis, static_cast<std::size_t>(n), back, sizeof back), 21);
  EXPECT_STREQ(back, "イメージパック");
  EXPECT_EQ(Utf8ToShiftJis("イメージパック", sjis, 5), -1);  // does not fit
  const char bad[] = {static_cast<char>(0x81)};  // a lead byte with no trail
  EXPECT_EQ(ShiftJisToUtf8(bad, 1, back, sizeof back), -1);
}

// One definition of a UTF-8 character: the walker, the decoder and the validator agree on every byte sequence.
TEST(Utf8, CharactersAndStrayBytes) {
  struct Case {
    const char* bytes;
    int wellFormed;      // Utf8WellFormedLength over the whole text
    int walk;            // Utf8CharLength
    std::uint32_t code;  // NextCodePoint
  } cases[] = {
      {"a", 1, 1, 'a'},
      {"\xC3\xA9", 2, 2, 0xE9},
      {"\xE3\x81\x82", 3, 3, 0x3042},
      {"\xF0\x9F\x98\x80", 4, 4, 0x1F600},
      {"\xF4\x8F\xBF\xBF", 4, 4, 0x10FFFF},
      {"\xC0\xAF", 0, 1, 0xC0},           // overlong '/'
      {"\xE0\x80\xAF", 0, 1, 0xE0},       // overlong, three bytes
      {"\xED\xA0\x80", 0, 1, 0xED},       // surrogate
      {"\xF4\x90\x80\x80", 0, 1, 0xF4},   // past U+10FFFF
      {"\xF8\x88\x80\x80\x80", 0, 1, 0xF8},
      {"\x82\xA0", 0, 1, 0x82},           // Shift-JIS bytes are no UTF-8
      {"\xE3\x81", 0, 1, 0xE3},           // cut short by the end of the text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    const std::size_t n = std::strlen(c.bytes);
    EXPECT_EQ(Utf8WellFormedLength(c.bytes, n), c.wellFormed);
    EXPECT_EQ(IsWellFormedUtf8(c.bytes, n), c.wellFormed == static_cast<int>(n));
    EXPECT_EQ(Utf8CharLength(c.bytes), c.walk);
    const char* p = c.bytes;
    EXPECT_EQ(NextCodePoint(p), c.code);
    EXPECT_EQ(p, c.bytes + c.walk);
  }
  // The bytes readable bound the look-ahead, and zero bytes are characters to the validator.
  EXPECT_EQ(Utf8WellFormedLength("\xE3\x81\x82", 2), 0);
  EXPECT_EQ(Utf8WellFormedLength("", 0), 0);
  EXPECT_TRUE(IsWellFormedUtf8("a\0b", 3));
  EXPECT_FALSE(IsWellFormedUtf8("ok\xFF", 3));
}
