// Start-up and release of the shared layer, and the random generator behind GetRandom.
#include "platform/shared/shared.h"

#include <cstdio>
#include <limits>
#include <random>

#include "platform/platform.h"
#include "platform/shared/shared_internal.h"

namespace {

std::mt19937_64 g_random;  // default seed until SeedRandom

}  // namespace

bool SharedInit(char* error, int errorSize) {
  if (error != nullptr && errorSize > 0) error[0] = '\0';
  shared_detail::InitPictures();
  if (!shared_detail::InitText(error, errorSize)) {
    shared_detail::ReleasePictures();
    return false;
  }
  ClearScreen();
  SetDrawBrightness(255, 255, 255);
  return true;
}

void SharedEnd() {
  shared_detail::ReleaseText();
  shared_detail::ReleasePictures();
}

void SeedRandom(std::uint64_t seed) { g_random.seed(seed); }

int NextRandom(int max) {
  if (max <= 0) return 0;
  // Uniform over 0..max by rejection: drop the lowest (2^64 mod range) raw values, then take the remainder.
  // Written out (not std::uniform_int_distribution) so every standard library gives the same sequence.
  const std::uint64_t range = static_cast<std::uint64_t>(max) + 1;
  const std::uint64_t threshold = (0 - range) % range;  // == 2^64 mod range
  std::uint64_t raw = g_random();
  while (raw < threshold) raw = g_random();
  return static_cast<int>(raw % range);
}

namespace {
LanguageSource g_languages = {nullptr, nullptr};
}  // namespace

void SetLanguageSource(LanguageSource source) { g_languages = source; }

bool UseLanguage(const char* code) { return code != nullptr && g_languages.use != nullptr && g_languages.use(code); }

const char* LanguageInUse() {
  const char* code = g_languages.inUse != nullptr ? g_languages.inUse() : nullptr;
  return code != nullptr ? code : "ja";
}
