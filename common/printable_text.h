// Text from outside (a script line, a file name, a command-line argument) made safe to print on a terminal.
#pragma once

#include <cstddef>
#include <string>

// Called by every message that quotes outside text (the replay runner's, the command line's, --play's and
// --record's): the bytes of control characters (C0, DEL, C1 as 8-bit bytes or in UTF-8) become \xNN, the rest
// stays as it is, so a quoted word cannot send escapes to the terminal.
std::string PrintableText(const char* text, std::size_t size);
// The same for a C string.
std::string PrintableText(const char* text);
