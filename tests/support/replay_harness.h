// Runs nubera-replay in a fresh working folder and reads back its dumps and event log, for end-to-end tests.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/events.h"

struct ReplayRun {
  int exitCode = -1000;
  std::string output;                 // the runner's stdout and stderr
  std::string workDir;                // where it ran
  EventLog events;                    // the event log (RunReplay asks for events.jsonl itself)
};

// A fresh empty folder under the test temp folder. withAssets: the generated イメージパック folder is linked in;
// withStageFolder: an empty エディタデータ folder is made.
std::string MakeWorkDir(bool withAssets = true, bool withStageFolder = true);

// Writes `script` to the folder and runs `nubera-replay <program> script`. Adds "events events.jsonl" itself. A
// script that keeps an output outside the folder (an absolute path) runs with --outputs-anywhere.
ReplayRun RunReplay(const std::string& program, const std::string& script, const std::string& workDir);
// The same with the runner's options before the program's name, exactly as given.
ReplayRun RunReplayWith(const std::vector<std::string>& options, const std::string& program,
                        const std::string& script, const std::string& workDir);

// A dump or any JSON file the run wrote, relative to its folder.
nlohmann::json ReadJsonFile(const std::string& workDir, const std::string& name);

// The events of one type, in order (events.h has the other queries over run.events).
EventLog EventsOfType(const ReplayRun& run, const std::string& type);

// File helpers for fixtures.
std::vector<unsigned char> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);
// The 32-bit words as the save and stage files hold them: little-endian, two's complement.
std::vector<unsigned char> LittleEndianWords(const std::vector<std::int32_t>& words);
