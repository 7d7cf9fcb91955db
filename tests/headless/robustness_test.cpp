// Outside input that is garbage: scripts and sound files of random bytes are refused or measured, never
// read out of bounds (run under the sanitizers in CI).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/headless/headless_internal.h"
#include "tests/headless/test_files.h"

namespace {

// Random input is thrown at the script loader and at the MIDI and WAV length functions, to show
// that they refuse or measure it without failing. Both tests draw from a generator with a fixed
// seed, so a failing case comes back on the next run. Scripts are glued together from known words
// and awkward fragments, whereas sound files start out valid and then get bytes overwritten.
TEST(ScriptRobustness, RandomLinesAreTakenOrRefusedWithTheirLineNamed) {
  const std::string folder = TestFolder();
  const std::string path = folder + "/script.txt";
  // Real keywords are mixed with numbers at or past limits (4294967296 is 2 to the 32nd), loose
  // quotes and backslashes, a valid UTF-8 character and the byte FF, which UTF-8 never uses. Lines
  // thus often get past the first word before they go wrong.
  const char* const words[] = {"seed", "clock", "rand", "at", "key", "mouse", "button", "text", "cancel",
                               "shot", "dump", "close", "down", "up", "Z", "F12", "01", "-1", "4294967296",
                               "\"", "\\", "\"a\\\"b\"", "#", "x.png", "\xE3\x81\x82", "\xFF", "\t", "99999999999"};
  std::mt19937 random(12345);
  int refused = 0;
  for (int i = 0; i < 1000; ++i) {
    std::string line;
    // Zero to four words; zero writes an empty line.
    const int count = static_cast<int>(random() % 5);
    for (int w = 0; w < count; ++w) {
      // About one gap in four has no space, which runs words together, such as "at01".
      if (w > 0) line += random() % 4 == 0 ? "" : " ";
      line += words[random() % (sizeof words / sizeof words[0])];
    }
    // Starts from a clean backend, so an accepted line cannot affect the next one.
    HeadlessReset();
    WriteTextFile(path, line + "\n");
    char error[512];
    if (!HeadlessLoadScript(path.c_str(), error, static_cast<int>(sizeof error))) {
      ++refused;
      EXPECT_NE(std::string(error).find("script.txt:1: "), std::string::npos) << line << " -> " << error;
    }
  }
  // Without this floor, a loader that accepts everything would pass, since the message check runs
  // only on refusals.
  EXPECT_GT(refused, 50);
  HeadlessReset();
}

TEST(SoundRobustness, DamagedFilesAreMeasuredOrRefused) {
  // A valid two-track MIDI file and WAV header, then random damage.
  const std::vector<std::uint8_t> midi = {
      'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0x01, 0xE0,
      'M', 'T', 'r', 'k', 0, 0, 0, 11, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00,
      'M', 'T', 'r', 'k', 0, 0, 0, 16, 0x00, 0x90, 0x3C, 0x40, 0x87, 0x40, 0x3C, 0x00, 0x00, 0xF0, 0x01, 0xF7,
      0x00, 0xFF, 0x2F, 0x00};
  const std::vector<std::uint8_t> wav = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                         16, 0, 0, 0, 1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0,
                                         'd', 'a', 't', 'a', 8, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
  // The intact files must give their exact lengths first. The loop below also accepts -1, so
  // functions that refuse everything would otherwise pass.
  EXPECT_EQ(headless_detail::MidiLengthMs(midi.data(), midi.size()), 1000);
  EXPECT_EQ(headless_detail::WavLengthMs(wav.data(), wav.size()), 1);
  std::mt19937 random(777);
  for (int i = 0; i < 20000; ++i) {
    std::vector<std::uint8_t> m = midi;
    std::vector<std::uint8_t> w = wav;
    // One to four bytes are overwritten in each file; the same place may be hit twice.
    const int hits = 1 + static_cast<int>(random() % 4);
    for (int h = 0; h < hits; ++h) {
      m[random() % m.size()] = static_cast<std::uint8_t>(random());
      w[random() % w.size()] = static_cast<std::uint8_t>(random());
    }
    // Cuts the MIDI data to anything from nothing to its full length. The WAV data keeps its
    // length and suffers from changed bytes alone.
    m.resize(random() % (m.size() + 1));
    // Heap copies of exactly the damaged length, so any read past the end is caught.
    const std::vector<std::uint8_t> mExact(m.begin(), m.end());
    const std::int64_t midiMs = headless_detail::MidiLengthMs(mExact.data(), mExact.size());
    const std::int64_t wavMs = headless_detail::WavLengthMs(w.data(), w.size());
    ASSERT_GE(midiMs, -1);
    ASSERT_GE(wavMs, -1);
    // An upper bound far beyond any sensible length, so that a sum or product that runs away on
    // damaged numbers is noticed.
    ASSERT_LT(midiMs, std::int64_t{1} << 50);
    ASSERT_LT(wavMs, std::int64_t{1} << 50);
  }
}

}  // namespace
