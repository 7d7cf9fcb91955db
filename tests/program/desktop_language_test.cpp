// The language a player who never chose one starts in: the desktop's, from the locale variables.
#include <gtest/gtest.h>

#include <string>

#include "program/desktop_language.h"

namespace {

struct LanguageCase {
  const char* language;  // LANGUAGE
  const char* lcAll;
  const char* lcMessages;
  const char* lang;
  const char* want;
};

TEST(DesktopLanguage, TheFirstVariableSetNamesIt) {
  const LanguageCase cases[] = {
      // Nothing set, or a locale that names no language: Japanese.
      {nullptr, nullptr, nullptr, nullptr, "ja"},
      {"", "", "", "", "ja"},
      {nullptr, nullptr, nullptr, "C", "ja"},
      {nullptr, nullptr, nullptr, "C.UTF-8", "ja"},
      {nullptr, nullptr, nullptr, "POSIX", "ja"},
      {nullptr, "C", nullptr, "en_US.UTF-8", "ja"},
      // Japanese for ja*, English for any other language.
      {nullptr, nullptr, nullptr, "ja_JP.UTF-8", "ja"},
      {nullptr, nullptr, nullptr, "ja", "ja"},
      {nullptr, nullptr, nullptr, "en_US.UTF-8", "en"},
      {nullptr, nullptr, nullptr, "de_DE@euro", "en"},
      {nullptr, nullptr, nullptr, "fr", "en"},
      // The order: LANGUAGE, LC_ALL, LC_MESSAGES, LANG; an empty one counts as unset.
      {"en_GB:ja", "ja_JP.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", "en"},
      {"ja:en", "en_US.UTF-8", nullptr, "en_US.UTF-8", "ja"},
      {":en_GB", nullptr, nullptr, "ja_JP.UTF-8", "en"},
      {":", nullptr, nullptr, "en_US.UTF-8", "en"},
      {"", "en_US.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", "en"},
      {"", "", "ja_JP.UTF-8", "en_US.UTF-8", "ja"},
      {nullptr, nullptr, "en_US.UTF-8", "ja_JP.UTF-8", "en"},
      {nullptr, "", "", "en_US.UTF-8", "en"},
      // Names that only look like the ones above.
      {nullptr, nullptr, nullptr, "Cy_GB", "en"},
      {nullptr, nullptr, nullptr, "POSIXLY", "en"},
      {nullptr, nullptr, nullptr, "jA", "en"},
  };
  for (const LanguageCase& c : cases) {
    auto show = [](const char* v) { return v == nullptr ? std::string("(unset)") : "\"" + std::string(v) + "\""; };
    EXPECT_STREQ(DesktopLanguage(c.language, c.lcAll, c.lcMessages, c.lang), c.want)
        << "LANGUAGE=" << show(c.language) << " LC_ALL=" << show(c.lcAll) << " LC_MESSAGES=" << show(c.lcMessages)
        << " LANG=" << show(c.lang);
  }
}

}  // namespace
