// The desktop's language, for a player who has not chosen one (program/desktop_language.h).
#include "program/desktop_language.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// The first entry of a colon-separated list that is not empty, as [begin, end); empty when there is none.
void FirstEntry(const char* list, const char*& begin, const char*& end) {
  begin = end = list;
  if (list == nullptr) return;
  for (const char* p = list;;) {
    const char* colon = std::strchr(p, ':');
    const char* e = colon != nullptr ? colon : p + std::strlen(p);
    if (e > p || colon == nullptr) {
      begin = p;
      end = e;
      return;
    }
    p = colon + 1;
  }
}

// A locale name ("ja_JP.UTF-8", "C.UTF-8", "POSIX") that names no language.
bool NamesNoLanguage(const char* begin, const char* end) {
  const char* stop = begin;
  while (stop < end && *stop != '.' && *stop != '@' && *stop != '_') ++stop;
  const std::size_t n = static_cast<std::size_t>(stop - begin);
  return (n == 1 && *begin == 'C') || (n == 5 && std::memcmp(begin, "POSIX", 5) == 0);
}

}  // namespace

const char* DesktopLanguage(const char* language, const char* lcAll, const char* lcMessages, const char* lang) {
  const char* begin = nullptr;
  const char* end = nullptr;
  FirstEntry(language, begin, end);
  for (const char* single : {lcAll, lcMessages, lang}) {
    if (begin != end) break;
    begin = single;
    end = single != nullptr ? single + std::strlen(single) : single;
  }
  if (begin == end || NamesNoLanguage(begin, end)) return "ja";
  return end - begin >= 2 && begin[0] == 'j' && begin[1] == 'a' ? "ja" : "en";
}

const char* DesktopLanguageOfEnvironment() {
  return DesktopLanguage(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                         std::getenv("LANG"));
}
