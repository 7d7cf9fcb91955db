// libFuzzer target: any bytes as a MIDI or WAV file, through the reader both backends check tunes and sounds
// with. It must never read out of bounds, and what it accepts as playable must have a length it can wait for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/sound_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const MidiFacts facts = ReadMidiFacts(data, size);
  if (facts.lengthMs != MidiLengthMs(data, size)) std::abort();
  if (MidiIsPlayable(data, size) && (!facts.complete || facts.notes <= 0 || facts.lengthMs <= 0)) std::abort();
  // About 3 hours at the fastest tempo is the reader's ceiling; nothing playable goes past it.
  if (MidiIsPlayable(data, size) && facts.lengthMs > 4LL * 3600 * 1000 * 1000) std::abort();
  const std::int64_t wav = WavLengthMs(data, size);
  if (WavIsPlayable(data, size) && wav < 0) std::abort();
  return 0;
}
