// The string tables looked up by name: the Japanese table names every text, and an unknown language changes
// nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "ui/ui_text.h"

namespace {

TEST(UiText, EveryNameHasItsOwnJapaneseText) {
  ASSERT_TRUE(ui::SetLanguage("ja"));
  for (int i = 0; i < static_cast<int>(ui::TextId::kCount); ++i) {
    const char* text = ui::Text(static_cast<ui::TextId>(i));
    ASSERT_NE(text, nullptr) << i;
    EXPECT_GT(std::strlen(text), 0u) << i;
  }
  EXPECT_STREQ(ui::Text(ui::TextId::kButtonCancel), "キャンセル");
  EXPECT_STREQ(ui::Text(ui::TextId::kPauseBand), "一時停止中");
  EXPECT_STREQ(ui::Text(ui::TextId::kAssetReportHead), "読み込めないファイルがあります（%d個）。絵や音の一部が出ません。\n");
}

// The pictures with words follow the language in use, which only a language with a table can become.
TEST(UiText, TheLanguageInUseIsTheLastOneSet) {
  ASSERT_TRUE(ui::SetLanguage("ja"));
  EXPECT_STREQ(ui::CurrentLanguage(), "ja");
  ASSERT_TRUE(ui::SetLanguage("en"));
  EXPECT_STREQ(ui::CurrentLanguage(), "en");
  EXPECT_FALSE(ui::SetLanguage("xx"));
  EXPECT_STREQ(ui::CurrentLanguage(), "en");
  ASSERT_TRUE(ui::SetLanguage("ja"));
  EXPECT_STREQ(ui::CurrentLanguage(), "ja");
}

TEST(UiText, AnUnknownLanguageOrNameChangesNothing) {
  ASSERT_TRUE(ui::SetLanguage("ja"));
  const char* const codes[] = {"xx", "", "ja/../en", nullptr};
  for (const char* code : codes) EXPECT_FALSE(ui::SetLanguage(code)) << (code != nullptr ? code : "null");
  EXPECT_STREQ(ui::Text(ui::TextId::kButtonYes), "はい");
  EXPECT_STREQ(ui::Text(ui::TextId::kCount), "");
  EXPECT_STREQ(ui::Text(static_cast<ui::TextId>(-1)), "");
}

}  // namespace
