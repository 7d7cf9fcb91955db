// The SDL backend's side of the player's settings: read from the store the program layer handed over at
// start, and each change the player makes in the window handed back to it. Where they are kept is not its
// business (program/settings.h keeps them in a file).
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"

namespace sdl_detail {

void ReadRememberedSettings() {
  SdlSettingsState& prefs = State().settings;
  prefs.stored = PlayerSettings{};
  prefs.remembered = prefs.store.read != nullptr && prefs.store.read(&prefs.stored);
}

void RememberSettings() {
  const SdlSettingsState& prefs = State().settings;
  if (prefs.remembered && prefs.store.changed != nullptr) prefs.store.changed(prefs.stored);
}

}  // namespace sdl_detail

void RememberLanguage(const char* code) {
  sdl_detail::SdlSettingsState& prefs = sdl_detail::State().settings;
  if (code == nullptr || std::strlen(code) >= sizeof prefs.stored.language) return;
  if (std::strcmp(prefs.stored.language, code) == 0) return;
  std::snprintf(prefs.stored.language, sizeof prefs.stored.language, "%s", code);
  sdl_detail::RememberSettings();
}

void SetStartOptions(const StartOptions& options) { sdl_detail::State().settings.options = options; }

void SetSettingsStore(SettingsStore store) { sdl_detail::State().settings.store = store; }
