// Standing still, the sound level, the start options and the program layer's calls, headless: the window's
// focus comes from the script, the level is only kept for the dumps, and no settings are ever read or written.
#include "platform/headless/headless_internal.h"

using headless_detail::g_run;

int IsWindowActive() { return g_run.away ? 0 : 1; }

int HoldTime(int hold) {
  g_run.programHold = hold != 0;
  headless_detail::UpdateStandingStill();
  return 0;
}

int SetSoundLevel(int volume, int muted) {
  g_run.volume = volume < 0 ? 0 : (volume > kVolumeMax ? kVolumeMax : volume);
  g_run.muted = muted != 0 ? 1 : 0;
  return 0;
}

int GetSoundLevel(int* volume, int* muted) {
  if (volume != nullptr) *volume = g_run.volume;
  if (muted != nullptr) *muted = g_run.muted;
  return 0;
}

void SetStartOptions(const StartOptions&) {}

void SetSettingsStore(SettingsStore) {}

void SetRecordedProgram(const char*, DumpWriter) {}

void SetRecorder(RecorderSink) {}

void WatchEndSignals() {}

bool EndSignalReceived() { return false; }
