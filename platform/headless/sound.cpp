// Sounds and music of the headless backend: nothing is heard; plays are logged and waits move the clock by
// the length read from the file (WAV header, MIDI tempo map). A file the SDL backend would refuse as
// unplayable is refused here too.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/asset_file.h"
#include "common/sound_file.h"
#include "platform/headless/headless_internal.h"
#include "platform/shared/shared.h"

namespace headless_detail {
namespace {

constexpr int kMaxSounds = 256;
constexpr int kMaxMusic = 64;
// Handles of the two kinds lie apart so one is never taken for the other.
constexpr int kSoundHandleBase = 0x10000;
constexpr int kMusicHandleBase = 0x20000;
constexpr int kNameBytes = 256;

struct Clip {
  char name[kNameBytes];
  std::int64_t lengthMs;
};

struct SoundTable {
  Clip sound[kMaxSounds];
  int soundCount;
  Clip music[kMaxMusic];
  int musicCount;
};

SoundTable g_sounds;

void CopyName(char* dst, const char* path) {
  std::snprintf(dst, kNameBytes, "%s", AssetBaseName(path));
}

const Clip* SoundOf(int handle) {
  const int i = handle - kSoundHandleBase;
  if (i < 0 || i >= g_sounds.soundCount) return nullptr;
  return &g_sounds.sound[i];
}

const Clip* MusicOf(int handle) {
  const int i = handle - kMusicHandleBase;
  if (i < 0 || i >= g_sounds.musicCount) return nullptr;
  return &g_sounds.music[i];
}

}  // namespace

void ReleaseSounds() {
  g_sounds.soundCount = 0;
  g_sounds.musicCount = 0;
}

}  // namespace headless_detail

using namespace headless_detail;

namespace {

// Reads the asset, checks that it can be played as the SDL backend would and measures it; -1 (and one
// reported line) when it cannot be read or played. A missing start-up music is no failure: it is optional.
std::int64_t MeasureAsset(const char* path, bool midi, bool missingIsFine = false) {
  if (path == nullptr) return -1;
  AssetBytes bytes;
  AssetError error = AssetError::kNone;
  if (!ReadAssetBytes(path, bytes, &error)) {
    if (!(missingIsFine && error == AssetError::kMissing)) ReportAssetFailure(path, AssetErrorText(error));
    return -1;
  }
  const std::uint8_t* data = bytes.data.get();
  if (midi ? !MidiIsPlayable(data, bytes.size) : !WavIsPlayable(data, bytes.size)) {
    ReportAssetFailure(path, midi ? "not a playable MIDI tune" : "not a playable WAV sound");
    return -1;
  }
  return midi ? MidiLengthMs(data, bytes.size) : WavLengthMs(data, bytes.size);
}

}  // namespace

int LoadSound(const char* path, int, int) {
  if (g_sounds.soundCount >= kMaxSounds) return kInvalidHandle;
  const std::int64_t length = MeasureAsset(path, false);
  if (length < 0) return kInvalidHandle;
  Clip& clip = g_sounds.sound[g_sounds.soundCount];
  CopyName(clip.name, path);
  clip.lengthMs = length;
  return kSoundHandleBase + g_sounds.soundCount++;
}

int PlaySound(int handle, int mode, int) {
  const Clip* clip = SoundOf(handle);
  if (clip == nullptr) return -1;
  LogNamedEvent("sound", clip->name, mode, true);
  if (mode == 0) AddWaitMs(clip->lengthMs);
  return 0;
}

int StopSound(int handle) {
  const Clip* clip = SoundOf(handle);
  if (clip == nullptr) return -1;
  LogNamedEvent("stopsound", clip->name, 0, false);
  return 0;
}

int LoadMusic(const char* path) {
  if (g_sounds.musicCount >= kMaxMusic) return kInvalidHandle;
  const std::int64_t length = MeasureAsset(path, true);
  if (length < 0) return kInvalidHandle;
  Clip& clip = g_sounds.music[g_sounds.musicCount];
  CopyName(clip.name, path);
  clip.lengthMs = length;
  return kMusicHandleBase + g_sounds.musicCount++;
}

int PlayMusic(int handle, int mode) {
  const Clip* clip = MusicOf(handle);
  if (clip == nullptr) return -1;
  LogNamedEvent("music", clip->name, mode, true);
  if (mode == 0) AddWaitMs(clip->lengthMs);
  return 0;
}

int StopMusic(int handle) {
  const Clip* clip = MusicOf(handle);
  if (clip == nullptr) return -1;
  LogNamedEvent("stopmusic", clip->name, 0, false);
  return 0;
}

int PlayMusicFile(const char* path, int mode) {
  if (path == nullptr) return -1;
  const std::int64_t length = MeasureAsset(path, true, true);
  if (length < 0) return -1;
  LogNamedEvent("music", AssetBaseName(path), mode, true);
  if (mode == 0) AddWaitMs(length);
  return 0;
}
