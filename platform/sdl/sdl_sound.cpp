// The SDL backend's sounds and music: WAV sounds with overlapping copies, MIDI through a General MIDI soundfont.
//
// Every file is checked with the reader the headless clock uses before it reaches the mixer: a synthesizer
// handed an empty or cut tune spins on it in the audio thread, holding the lock every mixer call waits for.
// Looped music is restarted from the frame loop, never inside the audio thread, for the same reason.
#include <fluidsynth.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "common/asset_file.h"
#include "common/sound_file.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/shared/shared.h"

namespace sdl_detail {

namespace {

constexpr const char* kSoundFonts[] = {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2"};
constexpr int kWaitPollMs = 5;
// A looped tune that ends this soon after its start, this many times in a row, is not restarted again.
constexpr Uint32 kQuickEndMs = 100;
constexpr int kQuickEndsToGiveUp = 3;
// The synthesizer's own messages shown on stderr in a whole run; the rest are dropped.
constexpr int kSynthMessagesShown = 5;

// Set by the mixer when a piece ends (from its audio thread, or inside Mix_HaltMusic).
std::atomic<bool> g_musicFinished{false};
std::atomic<int> g_synthMessages{0};

void OnMusicFinished() { g_musicFinished.store(true); }

// The synthesizer reports from the audio thread; a broken file can make it report thousands of times a second.
void OnSynthMessage(int level, const char* message, void*) {
  if (level != FLUID_PANIC && level != FLUID_ERR && level != FLUID_WARN) return;
  const int n = g_synthMessages.fetch_add(1);
  if (n < kSynthMessagesShown) {
    std::fprintf(stderr, "nubera platform: synthesizer: %s\n", message != nullptr ? message : "");
  } else if (n == kSynthMessagesShown) {
    std::fprintf(stderr, "nubera platform: synthesizer: further messages are not shown\n");
  }
}

// ---- Mix levels: the one place where the loudness of sounds and music is set -------------------------------
// In 128ths of the samples' own level (MIX_MAX_VOLUME). Sounds are at most three copies each; the loudest
// moment of play is three copies each of the bounce and the break started in the same frame, so in phase,
// with the clear fanfare: 3 x 0.35 + 3 x 0.45 + 0.72 = 3.12 of full scale as the sounds are made
// (assets/sounds.cpp), 0.73 at this level.
constexpr int kSoundVolume = 30;
// The select music through TimGM6mb peaks at 0.72 of full scale: 0.14 at this level, so music that starts
// under the tail of such a moment stays below full scale too, and it sits a little under the jingles.
constexpr int kMusicVolume = 24;

// A mix level under the player's volume (0..kVolumeMax) and mute: never above the level itself.
int PlayerLevel(int level) {
  const SdlSettingsState& prefs = State().settings;
  if (prefs.muted != 0) return 0;
  return level * prefs.volume / kVolumeMax;
}

bool ValidSound(int handle) {
  const SdlSoundState& mix = State().sound;
  return mix.audioOpen && handle >= 0 && handle < mix.soundCount && mix.sounds[handle].chunk != nullptr;
}

bool ValidMusic(int handle) {
  const SdlSoundState& mix = State().sound;
  return mix.audioOpen && handle >= 0 && handle < mix.musicCount && mix.music[handle].music != nullptr;
}

// Holds the program while the music plays, the window still answered; a closed window ends the wait.
void WaitForMusicEnd() {
  while (Mix_PlayingMusic() != 0) {
    if (!IdleInWait(kWaitPollMs)) break;
  }
  ForgetPresses();
}

// Starts a piece once; a looped one is started again by KeepMusicLooping when it ends.
bool StartMusic(Mix_Music* music, bool loop) {
  SdlSoundState& mix = State().sound;
  Mix_HaltMusic();
  g_musicFinished.store(false);
  mix.musicLooping = false;
  if (Mix_PlayMusic(music, 1) != 0) return false;
  mix.musicLooping = loop;
  mix.musicStartedAt = SDL_GetTicks();
  mix.quickMusicEnds = 0;
  return true;
}

void HaltMusic() {
  SdlSoundState& mix = State().sound;
  mix.musicLooping = false;
  mix.playingMusic = -1;
  Mix_HaltMusic();
  g_musicFinished.store(false);
}

// Reads a sound or tune and checks it can be played. Reports a file that cannot be used; a missing one only
// when `missingIsFine` is false (the start-up music is optional).
bool ReadPlayable(const char* path, bool midi, bool missingIsFine, AssetBytes& bytes) {
  AssetError error = AssetError::kNone;
  if (!ReadAssetBytes(path, bytes, &error)) {
    if (!(missingIsFine && error == AssetError::kMissing)) ReportAssetFailure(path, AssetErrorText(error));
    return false;
  }
  const std::uint8_t* data = bytes.data.get();
  if (midi ? !MidiIsPlayable(data, bytes.size) : !WavIsPlayable(data, bytes.size)) {
    ReportAssetFailure(path, midi ? "not a playable MIDI tune" : "not a playable WAV sound");
    bytes = AssetBytes{};
    return false;
  }
  return true;
}

// A tune for the mixer from bytes that stay alive as long as it does.
Mix_Music* MusicFromBytes(const AssetBytes& bytes) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data.get(), static_cast<int>(bytes.size));
  return rw != nullptr ? Mix_LoadMUS_RW(rw, 1) : nullptr;
}

}  // namespace

void ApplyMixLevels() {
  if (!State().sound.audioOpen) return;
  Mix_MasterVolume(PlayerLevel(kSoundVolume));
  Mix_VolumeMusic(PlayerLevel(kMusicVolume));
}

void HoldSound(bool hold) {
  if (!State().sound.audioOpen) return;
  if (hold) {
    Mix_Pause(-1);
    Mix_PauseMusic();
  } else {
    Mix_Resume(-1);
    Mix_ResumeMusic();
  }
}

void InitSound() {
  SdlSoundState& mix = State().sound;
  mix.audioOpen = false;
  mix.musicAvailable = false;
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
    fluid_set_log_function(level, OnSynthMessage, nullptr);
  }
  // Sound is optional: without a device the programs run silent.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  mix.audioOpen = true;
  ApplyMixLevels();
  mix.channelsAllocated = Mix_AllocateChannels(0);
  Mix_HookMusicFinished(OnMusicFinished);
  for (const char* font : kSoundFonts) {
    if (access(font, R_OK) == 0) {
      Mix_SetSoundFonts(font);
      Mix_Init(MIX_INIT_MID);
      mix.musicAvailable = true;
      break;
    }
  }
}

void KeepMusicLooping() {
  SdlSoundState& mix = State().sound;
  if (!mix.audioOpen || !g_musicFinished.exchange(false)) return;
  if (!mix.musicLooping || mix.playingMusic < 0) return;
  const Uint32 now = SDL_GetTicks();
  mix.quickMusicEnds = now - mix.musicStartedAt < kQuickEndMs ? mix.quickMusicEnds + 1 : 0;
  if (mix.quickMusicEnds >= kQuickEndsToGiveUp) {
    Complain("music", "the tune ends as soon as it starts; it is not played again");
    HaltMusic();
    return;
  }
  if (Mix_PlayMusic(mix.music[mix.playingMusic].music, 1) != 0) {
    HaltMusic();
    return;
  }
  mix.musicStartedAt = now;
}

void EndSound() {
  SdlSoundState& mix = State().sound;
  if (!mix.audioOpen) return;
  Mix_HookMusicFinished(nullptr);
  HaltMusic();
  Mix_HaltChannel(-1);
  for (int i = 0; i < mix.soundCount; ++i) {
    if (mix.sounds[i].chunk != nullptr) Mix_FreeChunk(mix.sounds[i].chunk);
    mix.sounds[i] = Sound{};
  }
  for (int i = 0; i < mix.musicCount; ++i) {
    if (mix.music[i].music != nullptr) Mix_FreeMusic(mix.music[i].music);
    mix.music[i].music = nullptr;
    mix.music[i].bytes = AssetBytes{};
  }
  if (mix.fileMusic != nullptr) Mix_FreeMusic(mix.fileMusic);
  mix.fileMusic = nullptr;
  mix.fileMusicBytes = AssetBytes{};
  mix.soundCount = 0;
  mix.musicCount = 0;
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  mix.audioOpen = false;
}

}  // namespace sdl_detail

using namespace sdl_detail;

int LoadSound(const char* path, int buffers, int /*unused*/) {
  SdlSoundState& mix = State().sound;
  if (path == nullptr || mix.soundCount >= kMaxSounds) return kInvalidHandle;
  // Checked also without a device, so a broken file is reported the same on every machine.
  AssetBytes bytes;
  if (!ReadPlayable(path, false, false, bytes) || !mix.audioOpen) return kInvalidHandle;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data.get(), static_cast<int>(bytes.size));
  if (rw == nullptr) return kInvalidHandle;
  Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
  if (chunk == nullptr) {
    ReportAssetFailure(path, "not a playable WAV sound");
    return kInvalidHandle;
  }
  const int copies = buffers < 1 ? 1 : (buffers > kMaxChannelsPerSound ? kMaxChannelsPerSound : buffers);
  const int wanted = mix.channelsAllocated + copies;
  if (Mix_AllocateChannels(wanted) != wanted) {
    Mix_FreeChunk(chunk);
    return kInvalidHandle;
  }
  const int handle = mix.soundCount++;
  Sound& sound = mix.sounds[handle];
  sound = Sound{};
  sound.chunk = chunk;
  sound.firstChannel = mix.channelsAllocated;
  sound.channels = copies;
  mix.channelsAllocated = wanted;
  return handle;
}

int PlaySound(int handle, int mode, int fromStart) {
  if (!ValidSound(handle) || (mode != 0 && mode != 1)) return -1;
  Sound& sound = State().sound.sounds[handle];
  int channel = -1;
  int oldest = sound.firstChannel;
  bool anyPlaying = false;
  for (int i = 0; i < sound.channels; ++i) {
    const int ch = sound.firstChannel + i;
    if (Mix_Playing(ch) != 0) {
      anyPlaying = true;
      // Unsigned difference: the oldest copy also across the tick counter's wrap.
      if (SDL_GetTicks() - sound.startedAt[i] > SDL_GetTicks() - sound.startedAt[oldest - sound.firstChannel]) {
        oldest = ch;
      }
    } else if (channel < 0) {
      channel = ch;
    }
  }
  if (anyPlaying && fromStart == 0 && mode == 1) return 0;  // already sounding, and no restart asked for
  if (channel < 0) {
    // Every copy sounds: the oldest starts over.
    Mix_HaltChannel(oldest);
    channel = oldest;
  }
  if (Mix_PlayChannel(channel, sound.chunk, 0) < 0) return -1;
  sound.startedAt[channel - sound.firstChannel] = SDL_GetTicks();
  if (mode == 0) {
    while (Mix_Playing(channel) != 0) {
      if (!IdleInWait(kWaitPollMs)) break;
    }
    ForgetPresses();
  }
  return 0;
}

int StopSound(int handle) {
  if (!ValidSound(handle)) return -1;
  const Sound& sound = State().sound.sounds[handle];
  for (int i = 0; i < sound.channels; ++i) Mix_HaltChannel(sound.firstChannel + i);
  return 0;
}

int LoadMusic(const char* path) {
  SdlSoundState& mix = State().sound;
  if (path == nullptr || mix.musicCount >= kMaxMusic) return kInvalidHandle;
  Music& slot = mix.music[mix.musicCount];
  if (!ReadPlayable(path, true, false, slot.bytes) || !mix.audioOpen || !mix.musicAvailable) {
    slot.bytes = AssetBytes{};
    return kInvalidHandle;
  }
  Mix_Music* music = MusicFromBytes(slot.bytes);
  if (music == nullptr) {
    slot.bytes = AssetBytes{};
    ReportAssetFailure(path, "not a playable MIDI tune");
    return kInvalidHandle;
  }
  slot.music = music;
  return mix.musicCount++;
}

int PlayMusic(int handle, int mode) {
  if (!ValidMusic(handle)) return -1;
  SdlSoundState& mix = State().sound;
  if (mode != 0 && mode != 1 && mode != 3) return -1;
  mix.playingMusic = -1;
  if (!StartMusic(mix.music[handle].music, mode == 3)) return -1;
  mix.playingMusic = handle;
  if (mode == 0) WaitForMusicEnd();
  return 0;
}

int StopMusic(int handle) {
  if (!ValidMusic(handle)) return -1;
  // One piece plays at a time; stopping another one leaves it alone.
  if (State().sound.playingMusic == handle) HaltMusic();
  return 0;
}

int PlayMusicFile(const char* path, int mode) {
  if (path == nullptr) return -1;
  SdlSoundState& mix = State().sound;
  // Read like every asset: without blocking, a regular file only, and checked before the mixer sees it.
  AssetBytes bytes;
  if (!ReadPlayable(path, true, true, bytes)) return -1;
  if (!mix.audioOpen || !mix.musicAvailable) return 0;  // silent: nothing to wait for
  if (mode != 0 && mode != 1 && mode != 3) return -1;
  HaltMusic();
  if (mix.fileMusic != nullptr) Mix_FreeMusic(mix.fileMusic);
  mix.fileMusicBytes = static_cast<AssetBytes&&>(bytes);
  mix.fileMusic = MusicFromBytes(mix.fileMusicBytes);
  if (mix.fileMusic == nullptr) {
    ReportAssetFailure(path, "not a playable MIDI tune");
    return -1;
  }
  // Played from the frame loop's side only: a file piece is not looped.
  if (!StartMusic(mix.fileMusic, false)) return -1;
  if (mode == 0) {
    WaitForMusicEnd();
    HaltMusic();
  }
  return 0;
}

int SetSoundLevel(int volume, int muted) {
  SdlState& s = State();
  const int oldVolume = s.settings.volume;
  const int oldMuted = s.settings.muted;
  s.settings.volume = volume < 0 ? 0 : (volume > kVolumeMax ? kVolumeMax : volume);
  s.settings.muted = muted != 0 ? 1 : 0;
  ApplyMixLevels();
  // A recorded session starts from the default level, not the player's: what it changes is not the player's.
  if (s.recording.recording) return 0;
  // Only what the player changed is remembered: a start option stays this run's own.
  bool changed = false;
  if (s.settings.volume != oldVolume) {
    s.settings.stored.volume = s.settings.volume;
    changed = true;
  }
  if (s.settings.muted != oldMuted) {
    s.settings.stored.muted = s.settings.muted;
    changed = true;
  }
  if (changed) RememberSettings();
  return 0;
}

int GetSoundLevel(int* volume, int* muted) {
  const SdlSettingsState& prefs = State().settings;
  if (volume != nullptr) *volume = prefs.volume;
  if (muted != nullptr) *muted = prefs.muted;
  return 0;
}
