// JSON strings for the replay runner's dumps and event log: one escaping for every text either program logs.
#pragma once

#include <cstddef>

// Writes text as a JSON string, quotes included, and a terminating zero: `"` and `\` escaped, control
// characters and DEL as \u00XX, well-formed UTF-8 as it is, and every byte that is not UTF-8 as U+FFFD, so
// the result parses for any bytes. Returns its length, or -1 when out (outSize bytes) is too small.
// Allocates nothing.
int FormatJsonString(const char* text, char* out, std::size_t outSize);

// Room FormatJsonString needs for a text of `length` bytes, whatever they are (zero included).
constexpr std::size_t JsonStringSize(std::size_t length) { return 6 * length + 3; }
