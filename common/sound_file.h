// WAV and Standard MIDI files read from memory: how long they play, and whether they can be played at all.
//
// One reader serves both backends: the headless clock takes its lengths from it, and both backends' loaders
// refuse what it finds unplayable, so a broken tune is missing alike with and without a sound device.
#pragma once

#include <cstddef>
#include <cstdint>

// Length in milliseconds of a WAV file; a data chunk cut short by the end of the file counts what is there.
// -1 when it is not a WAV file.
std::int64_t WavLengthMs(const std::uint8_t* data, std::size_t size);

// Length in milliseconds of a Standard MIDI file, to its last event; a track cut short counts what is there.
// -1 when it is not a MIDI file.
std::int64_t MidiLengthMs(const std::uint8_t* data, std::size_t size);

// What the MIDI reader found, for the playability check.
struct MidiFacts {
  bool complete;        // every chunk the header announces is there whole, and every event in it is whole
  std::int64_t notes;   // note-ons with a velocity above 0
  bool finite;          // no track runs past the reader's tick limit
  std::int64_t lengthMs;  // as MidiLengthMs; -1 when not a MIDI file
};
MidiFacts ReadMidiFacts(const std::uint8_t* data, std::size_t size);

// Whether the loaders accept the file: a synthesizer handed an empty or cut tune may spin on it forever.
// MIDI: complete chunks, at least one note, a finite length above 0. WAV: a format chunk and a data chunk
// that is whole and holds at least one sample frame.
bool MidiIsPlayable(const std::uint8_t* data, std::size_t size);
bool WavIsPlayable(const std::uint8_t* data, std::size_t size);
