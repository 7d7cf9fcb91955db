// The string tables: one a file text/*.inc, gathered by the build; Japanese fills what another leaves out.
#include "ui/ui_text.h"

#include <cstring>
#include <iterator>

namespace ui {

namespace {

struct Entry {
  TextId id;
  const char* text;
};
struct Language {
  const char* code;
  const Entry* entries;
  int count;
};

// kEntries_<code> for each file text/<code>.inc and kLanguages listing them (made by ui/CMakeLists.txt).
#define NUBERA_TEXT(name, text) {TextId::k##name, text},
#include "text_tables.inc"
#undef NUBERA_TEXT

// Indexed by TextId; every slot is null until the first SetLanguage, which Text runs itself when
// needed.
const char* g_texts[static_cast<int>(TextId::kCount)];
const Language* g_current = nullptr;

// Overwrites only the slots this table names and leaves the others as they were, so the later of
// two calls wins.
void Fill(const Language& language) {
  for (int i = 0; i < language.count; ++i) {
    const int id = static_cast<int>(language.entries[i].id);
    if (id >= 0 && id < static_cast<int>(TextId::kCount)) g_texts[id] = language.entries[i].text;
  }
}

const Language* Find(const char* code) {
  for (const Language& language : kLanguages) {
    if (code != nullptr && std::strcmp(language.code, code) == 0) return &language;
  }
  return nullptr;
}

}  // namespace

const char* Text(TextId id) {
  const int i = static_cast<int>(id);
  if (i < 0 || i >= static_cast<int>(TextId::kCount)) return "";
  // The first lookup loads Japanese, so no start-up call is needed before reading a text.
  if (g_current == nullptr) SetLanguage("ja");
  return g_texts[i];
}

bool SetLanguage(const char* code) {
  // Looked up before anything is filled, so an unknown or null code leaves the texts in use
  // untouched.
  const Language* language = Find(code);
  if (language == nullptr) return false;
  // Japanese goes first: a name the new language leaves out then shows Japanese, not the text of
  // the language used before.
  Fill(*Find("ja"));
  Fill(*language);
  g_current = language;
  return true;
}

const char* CurrentLanguage() { return g_current != nullptr ? g_current->code : "ja"; }

int LanguageCount() { return static_cast<int>(std::size(kLanguages)); }

const char* LanguageCode(int language) {
  return language >= 0 && language < LanguageCount() ? kLanguages[language].code : nullptr;
}

int FindLanguage(const char* code) {
  const Language* language = Find(code);
  // Find points into kLanguages, so the difference is the index: the third table gives 2.
  return language != nullptr ? static_cast<int>(language - kLanguages) : -1;
}

// Searches the table itself, without the Japanese fallback, so null shows that a name is left out.
const char* TextIn(int language, TextId id) {
  if (language < 0 || language >= LanguageCount()) return nullptr;
  const Language& table = kLanguages[language];
  for (int i = 0; i < table.count; ++i) {
    if (table.entries[i].id == id) return table.entries[i].text;
  }
  return nullptr;
}

}  // namespace ui
