// The IPA gothic font file, located through fontconfig.
#include "common/font_file.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstring>

// Builds a pattern from the family name, lets fontconfig fill it in, takes the single best match
// and copies out its file path once the match's family name is confirmed; path is written only on
// success.
bool FindGothicFontFile(char* path, int pathSize) {
  if (path == nullptr || pathSize <= 0) return false;
  if (FcInit() == FcFalse) return false;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("IPAGothic"));
  if (pattern == nullptr) {
    FcFini();
    return false;
  }
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) {
    FcFini();
    return false;
  }
  bool found = false;
  FcChar8* family = nullptr;
  bool isIpa = false;
  // A font can list several family names, so each index is tried until the call stops returning
  // FcResultMatch.
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
    if (std::strcmp(reinterpret_cast<const char*>(family), "IPAGothic") == 0) isIpa = true;
  }
  FcChar8* file = nullptr;
  if (isIpa && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    // file points into storage owned by match, so the path is copied before match is destroyed.
    std::snprintf(path, static_cast<std::size_t>(pathSize), "%s", reinterpret_cast<const char*>(file));
    found = true;
  }
  FcPatternDestroy(match);
  FcFini();  // needed only for this look-up: its configuration and caches go again
  return found;
}
