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

const char* g_texts[static_cast<int>(TextId::kCount)];
const char* g_languageInUse = "ja";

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
  if (g_texts[0] == nullptr) Fill(*Find("ja"));
  return g_texts[i];
}

bool SetLanguage(const char* code) {
  const Language* language = Find(code);
  if (language == nullptr) return false;
  Fill(*Find("ja"));
  Fill(*language);
  g_languageInUse = language->code;
  return true;
}

const char* LanguageInUse() { return g_languageInUse; }

}  // namespace ui
