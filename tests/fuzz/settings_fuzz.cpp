// libFuzzer target: any bytes as settings.ini, parsed, then merged with one change of every value the programs
// own; the merged text must read back as exactly the settings written, whatever else the file held.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "program/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > static_cast<std::size_t>(kMaxSettingsBytes)) return 0;  // never read: the file is left as it is
  const char* text = reinterpret_cast<const char*>(data);
  const int length = static_cast<int>(size);
  Settings read;
  int badLine = 0;
  int badLines = 0;
  const bool whole = ParseSettings(text, length, read, &badLine, &badLines);
  if (whole != (badLines == 0) || (badLines > 0 && badLine < 1)) std::abort();
  if (read.volume < 0 || read.volume > kVolumeMax || read.muted < 0 || read.muted > 1 || read.scale < 0 ||
      read.scale > kMaxWindowScale || (read.scaling != kScalingFit && read.scaling != kScalingWhole)) {
    std::abort();
  }
  if (std::memchr(read.language, '\0', sizeof read.language) == nullptr) std::abort();

  // The player turns the volume, mute and full screen, and switches the language.
  Settings changed = read;
  changed.volume = (read.volume + 10) % (kVolumeMax + 1);
  changed.muted ^= 1;
  changed.fullscreen ^= 1;
  std::strcpy(changed.language, std::strcmp(read.language, "en") == 0 ? "ja" : "en");
  static char merged[kMaxSettingsBytes + 1];
  const int n = MergeSettings(text, length, changed, merged, sizeof merged);
  if (n < 0) return 0;  // does not fit: not written
  if (n >= static_cast<int>(sizeof merged)) std::abort();
  Settings back;
  ParseSettings(merged, n, back, nullptr);
  if (back.volume != changed.volume || back.muted != changed.muted || back.fullscreen != changed.fullscreen ||
      back.scale != changed.scale || back.scaling != changed.scaling ||
      std::strcmp(back.language, changed.language) != 0) {
    std::abort();
  }
  return 0;
}
