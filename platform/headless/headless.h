// Control of the headless backend by the replay runner and the tests: the script, the dump writer and the
// end of a run. See the replay format's contract for every rule.
#pragma once

#include <cstdio>

// Reads and checks a replay script. On a malformed line: false, and `error` names the line.
bool HeadlessLoadScript(const char* path, char* error, int errorSize);

// The program's dump writer: one JSON object of its state after `frame`.
using DumpWriter = void (*)(std::FILE* out, int frame);
void HeadlessSetDumpWriter(DumpWriter writer);

// Ends the run: writes the exit event and closes the event log. Returns exitCode.
int HeadlessFinish(int exitCode);
