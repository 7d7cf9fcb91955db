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

// The printf conversions of a text, in order ("%d%s"): a table that changed them would print garbage or
// read what was never passed.
std::string Conversions(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != '%') continue;
    if (p[1] == '%') {
      ++p;
      continue;
    }
    const char* c = p + 1;
    while (*c != '\0' && std::strchr("0123456789-+ #.", *c) != nullptr) ++c;
    out += '%';
    out += *c;
  }
  return out;
}

TEST(UiText, EveryLanguageHasEveryNameWithTheSameConversions) {
  const int ja = ui::FindLanguage("ja");
  ASSERT_GE(ja, 0);
  ASSERT_GE(ui::FindLanguage("en"), 0);
  for (int language = 0; language < ui::LanguageCount(); ++language) {
    for (int i = 0; i < static_cast<int>(ui::TextId::kCount); ++i) {
      const auto id = static_cast<ui::TextId>(i);
      const char* text = ui::TextIn(language, id);
      ASSERT_NE(text, nullptr) << ui::LanguageCode(language) << " leaves out text " << i << " ("
                               << ui::TextIn(ja, id) << ")";
      EXPECT_GT(std::strlen(text), 0u) << ui::LanguageCode(language) << " " << i;
      EXPECT_EQ(Conversions(text), Conversions(ui::TextIn(ja, id)))
          << ui::LanguageCode(language) << ": \"" << text << "\"";
    }
  }
  EXPECT_EQ(Conversions("%2d. %s %% %08d"), "%d%s%d");  // the check reads what it should
}

TEST(UiText, SwitchingLanguageChangesEveryLookUp) {
  ASSERT_TRUE(ui::SetLanguage("en"));
  EXPECT_STREQ(ui::CurrentLanguage(), "en");
  EXPECT_STREQ(ui::Text(ui::TextId::kButtonYes), "Yes");
  EXPECT_STREQ(ui::Text(ui::TextId::kGameTitle), "Nubera Shooter");
  EXPECT_FALSE(ui::SetLanguage("fr"));
  EXPECT_STREQ(ui::CurrentLanguage(), "en");
  ASSERT_TRUE(ui::SetLanguage("ja"));
  EXPECT_STREQ(ui::CurrentLanguage(), "ja");
  EXPECT_STREQ(ui::Text(ui::TextId::kButtonYes), "はい");
  EXPECT_EQ(ui::TextIn(ui::LanguageCount(), ui::TextId::kButtonYes), nullptr);
  EXPECT_EQ(ui::TextIn(-1, ui::TextId::kButtonYes), nullptr);
  EXPECT_EQ(ui::LanguageCode(-1), nullptr);
}

}  // namespace
