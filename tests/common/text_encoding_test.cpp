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
