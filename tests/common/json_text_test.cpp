// JSON strings of the dumps and the event log: valid JSON for any bytes, and nothing written past the buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/json_text.h"

namespace {

std::string Json(const std::string& text) {
  std::string out(JsonStringSize(text.size()), '#');
  const int n = FormatJsonString(text.c_str(), out.data(), out.size());
  EXPECT_GE(n, 2);
  if (n < 0) return "(did not fit)";
  EXPECT_EQ(out[static_cast<std::size_t>(n)], '\0');
  out.resize(static_cast<std::size_t>(n));
  return out;
}

}  // namespace

TEST(JsonText, EscapesWhatJsonNeedsAndReplacesWhatIsNotUtf8) {
  struct Case {
    std::string text;
    std::string json;
  } cases[] = {
      {"", "\"\""},
      {"stage1.dat", "\"stage1.dat\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\t\n\x01\x1f\x7f", "\"\\u0009\\u000a\\u0001\\u001f\\u007f\""},
      {"エディタデータ/ステージ.dat", "\"エディタデータ/ステージ.dat\""},
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
      {"\xFF\x82\xA0", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // Shift-JIS bytes
      {"\xE3\x81", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                 // cut short
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                 // overlong '/'
  };
  for (const Case& c : cases) EXPECT_EQ(Json(c.text), c.json) << testing::PrintToString(c.text);
}

TEST(JsonText, TooSmallABufferIsRefusedWithoutWritingPastIt) {
  // "abc" needs 6 bytes: two quotes, three letters, the zero.
  for (std::size_t size = 0; size <= 6; ++size) {
    char out[8];
    std::memset(out, '#', sizeof out);
    const int n = FormatJsonString("abc", out, size);
    EXPECT_EQ(n, size == 6 ? 5 : -1) << size;
    for (std::size_t i = size; i < sizeof out; ++i) EXPECT_EQ(out[i], '#') << size;
    if (size > 0) {
      EXPECT_NE(std::memchr(out, '\0', size), nullptr) << size;
    }
  }
  // The worst case of JsonStringSize is reached: control bytes take six each.
  const std::string controls(50, '\x01');
  std::string out(JsonStringSize(controls.size()), '#');
  EXPECT_EQ(FormatJsonString(controls.c_str(), out.data(), out.size()), static_cast<int>(out.size()) - 1);
}
