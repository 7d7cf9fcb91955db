// The recordings in tests/recordings as the oracle: real sessions, each replayed in a copy of its working
// folder, must reach their recorded state. On a difference the test names the first frame and the first
// key that differ: dumps at intervals find the stretch, a dump every frame of it the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "program/recorder.h"
#include "tests/support/replay_harness.h"

namespace fs = std::filesystem;

namespace {

constexpr int kInterval = 60;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Recording {
  std::string name;
  fs::path dir;        // holds folder/ and PROGRAM.rec with its .json and .trail
  std::string program;  // "game" or "editor"
  fs::path script;
};

std::vector<Recording> FindRecordings(const fs::path& root) {
  std::vector<Recording> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
    if (!entry.is_directory()) continue;
    for (const char* program : {"game", "editor"}) {
      const fs::path script = entry.path() / (std::string(program) + ".rec");
      if (fs::exists(script)) found.push_back({entry.path().filename().string(), entry.path(), program, script});
    }
  }
  std::sort(found.begin(), found.end(), [](const Recording& a, const Recording& b) { return a.name < b.name; });
  return found;
}

using KeyHashes = std::vector<std::pair<std::string, std::uint32_t>>;

// The hash of each top-level value of a dump, in dump order; `frame` left out, as the trail does.
KeyHashes DumpHashes(const std::string& text) {
  recording::Member members[64];
  const int n = recording::SplitMembers(text.data(), static_cast<int>(text.size()), members, 64);
  KeyHashes hashes;
  for (int i = 0; i < n && i < 64; ++i) {
    const std::string name = text.substr(static_cast<std::size_t>(members[i].nameStart),
                                         static_cast<std::size_t>(members[i].nameLength));
    if (name == "frame") continue;
    hashes.emplace_back(name, recording::HashBytes(text.data() + members[i].valueStart, members[i].valueLength));
  }
  return hashes;
}

// A key's value in a dump, cut at 120 bytes.
std::string ValueOf(const std::string& dump, const std::string& key) {
  recording::Member members[64];
  const int n = recording::SplitMembers(dump.data(), static_cast<int>(dump.size()), members, 64);
  for (int i = 0; i < n && i < 64; ++i) {
    if (dump.compare(static_cast<std::size_t>(members[i].nameStart), static_cast<std::size_t>(members[i].nameLength),
                     key) != 0 || key.size() != static_cast<std::size_t>(members[i].nameLength))
      continue;
    return dump.substr(static_cast<std::size_t>(members[i].valueStart),
                       std::min<std::size_t>(120, static_cast<std::size_t>(members[i].valueLength)));
  }
  return "";
}

// The trail: for every frame whose dump changed, the keys that changed and their new hashes.
struct Trail {
  std::vector<std::pair<int, KeyHashes>> lines;

  // Every key's hash as of the dump after `frame`.
  std::map<std::string, std::uint32_t> At(int frame) const {
    std::map<std::string, std::uint32_t> state;
    for (const auto& [lineFrame, changes] : lines) {
      if (lineFrame > frame) break;
      for (const auto& [key, hash] : changes) state[key] = hash;
    }
    return state;
  }
};

Trail ReadTrail(const fs::path& path) {
  Trail trail;
  std::istringstream in(ReadText(path));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    int frame = -1;
    if (!(words >> frame)) continue;
    KeyHashes changes;
    std::string word;
    while (words >> word) {
      const std::size_t eq = word.find('=');
      if (eq == std::string::npos) continue;
      const auto hash = static_cast<std::uint32_t>(std::stoul(word.substr(eq + 1), nullptr, 16));
      changes.emplace_back(word.substr(0, eq), hash);
    }
    trail.lines.emplace_back(frame, std::move(changes));
  }
  return trail;
}

// The first key of the replayed dump whose value is not the recorded one; "" when all agree. The dumps only
// grow by adding keys: a key the recording does not know was added after it and is passed over.
std::string FirstDifferentKey(const Trail& trail, int frame, const std::string& dump) {
  if (dump.empty()) return "(no dump: the replay ended before this frame)";
  const std::map<std::string, std::uint32_t> recorded = trail.At(frame);
  const KeyHashes replayed = DumpHashes(dump);
  std::size_t known = 0;
  for (const auto& [key, hash] : replayed) {
    const auto it = recorded.find(key);
    if (it == recorded.end()) continue;
    ++known;
    if (it->second != hash) return key;
  }
  if (known != recorded.size()) return "(a recorded key is missing from the dump)";
  return "";
}

// The last dump against FILE.json: every recorded key with byte-identical text (`frame` included); "" when
// all agree. Keys added to the dump after the recording are passed over, as above.
std::string FinalDifference(const std::string& expected, const std::string& dump) {
  if (dump == expected) return "";
  recording::Member want[64];
  recording::Member got[64];
  const int nWant = recording::SplitMembers(expected.data(), static_cast<int>(expected.size()), want, 64);
  const int nGot = recording::SplitMembers(dump.data(), static_cast<int>(dump.size()), got, 64);
  if (nWant < 0 || nGot < 0) return "(not a JSON object)";
  auto text = [](const std::string& s, int start, int length) {
    return s.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
  };
  for (int i = 0; i < nWant && i < 64; ++i) {
    const std::string name = text(expected, want[i].nameStart, want[i].nameLength);
    bool same = false;
    for (int j = 0; j < nGot && j < 64; ++j) {
      if (text(dump, got[j].nameStart, got[j].nameLength) != name) continue;
      same = text(dump, got[j].valueStart, got[j].valueLength) ==
             text(expected, want[i].valueStart, want[i].valueLength);
    }
    if (!same) return name;
  }
  return "";
}

struct Replayed {
  std::map<int, std::string> dumps;
  std::string problem;  // the runner failed
};

// Replays the recording in a fresh copy of its working folder, with a dump after each of `frames`.
Replayed Replay(const Recording& r, const std::vector<int>& frames) {
  Replayed out;
  const std::string work = MakeWorkDir(true, true);
  std::error_code ec;
  // A session that started in an empty folder has no folder/ (git keeps no empty folders).
  if (fs::exists(r.dir / "folder"))
    fs::copy(r.dir / "folder", work, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  if (ec) {
    out.problem = "cannot copy the working folder: " + ec.message();
    return out;
  }
  std::string script = ReadText(r.script);
  if (!script.empty() && script.back() != '\n') script += '\n';
  for (int f : frames) script += "dump " + std::to_string(f) + " d" + std::to_string(f) + ".json\n";
  const ReplayRun run = RunReplay(r.program, script, work);
  if (run.exitCode != 0) out.problem = "nubera-replay ended with " + std::to_string(run.exitCode) + ": " + run.output;
  for (int f : frames) {
    const fs::path dump = fs::path(work) / ("d" + std::to_string(f) + ".json");
    if (fs::exists(dump)) out.dumps[f] = ReadText(dump);
  }
  return out;
}

// "" when the recording replays to its recorded state; else where it first differs.
std::string CheckRecording(const Recording& r) {
  const std::string expected = ReadText(r.script.string() + ".json");
  const Trail trail = ReadTrail(r.script.string() + ".trail");
  int last = -1;
  if (std::sscanf(expected.c_str(), "{\"frame\":%d", &last) != 1 || last < 0)
    return r.name + ": " + r.script.filename().string() + ".json holds no frame";
  std::vector<int> checkpoints;
  for (int f = 0; f < last; f += kInterval) checkpoints.push_back(f);
  checkpoints.push_back(last);
  const Replayed coarse = Replay(r, checkpoints);
  if (!coarse.problem.empty()) return r.name + ": " + coarse.problem;
  int before = -1;  // the last checkpoint that agrees
  int first = -1;   // the first that does not
  for (int f : checkpoints) {
    const std::string& dump = coarse.dumps.count(f) != 0 ? coarse.dumps.at(f) : std::string();
    const bool differs =
        !FirstDifferentKey(trail, f, dump).empty() || (f == last && !FinalDifference(expected, dump).empty());
    if (differs) {
      first = f;
      break;
    }
    before = f;
  }
  if (first < 0) return "";
  // Narrow down: a dump for every frame after the last agreeing checkpoint.
  std::vector<int> frames;
  for (int f = before + 1; f <= first; ++f) frames.push_back(f);
  const Replayed fine = Replay(r, frames);
  for (int f : frames) {
    const std::string dump = fine.dumps.count(f) != 0 ? fine.dumps.at(f) : std::string();
    std::string key = FirstDifferentKey(trail, f, dump);
    if (key.empty() && f == last) key = FinalDifference(expected, dump);
    if (key.empty()) continue;
    const std::string shown = ValueOf(dump, key);
    return r.name + ": the replay first differs from the recording at frame " + std::to_string(f) + ", key " +
           key + (shown.empty() ? "" : ", replayed as " + shown);
  }
  return r.name + ": the replay differs at frame " + std::to_string(first) +
         " but no frame before it could be told apart";
}

// Every recording of the folder replays to its recorded state.
TEST(Recordings, EveryRecordingReplaysToItsRecordedState) {
  const std::vector<Recording> all = FindRecordings(NUBERA_RECORDINGS_DIR);
  ASSERT_GE(all.size(), 8u) << "the recordings folder holds " << all.size() << " recordings";
  for (const Recording& r : all) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(CheckRecording(r), "");
  }
}

// A recording whose replay goes another way is caught at the frame and key where it first does: here the
// trail is made to disagree from one frame on, as a changed program would.
TEST(Recordings, ADifferenceIsNamedByItsFirstFrameAndKey) {
  const std::vector<Recording> all = FindRecordings(NUBERA_RECORDINGS_DIR);
  ASSERT_FALSE(all.empty());
  const Recording& source = all.front();
  const Trail trail = ReadTrail(source.script.string() + ".trail");
  // A key that changes at frame G and keeps that value past the next checkpoint, so the checkpoints see it.
  int frame = -1;
  std::string key;
  for (std::size_t i = 1; i < trail.lines.size() && frame < 0; ++i) {
    const int g = trail.lines[i].first;
    const int checkpoint = (g / kInterval + 1) * kInterval;
    for (const auto& change : trail.lines[i].second) {
      bool changesAgain = false;
      for (std::size_t j = i + 1; j < trail.lines.size() && trail.lines[j].first <= checkpoint; ++j) {
        for (const auto& later : trail.lines[j].second) changesAgain = changesAgain || later.first == change.first;
      }
      if (!changesAgain) {
        frame = g;
        key = change.first;
        break;
      }
    }
  }
  ASSERT_GE(frame, 0) << "no lasting change in " << source.name;

  const std::string copyDir = MakeWorkDir(false, false);
  fs::copy(source.dir, copyDir, fs::copy_options::recursive);
  Recording tampered = source;
  tampered.dir = copyDir;
  tampered.script = fs::path(copyDir) / source.script.filename();
  std::ostringstream text;
  for (const auto& [lineFrame, changes] : trail.lines) {
    text << lineFrame;
    for (const auto& [k, h] : changes) {
      char hex[9];
      std::snprintf(hex, sizeof hex, "%08x", lineFrame == frame && k == key ? h ^ 1u : h);
      text << ' ' << k << '=' << hex;
    }
    text << '\n';
  }
  std::ofstream(tampered.script.string() + ".trail", std::ios::binary | std::ios::trunc) << text.str();

  const std::string problem = CheckRecording(tampered);
  EXPECT_NE(problem.find("at frame " + std::to_string(frame) + ", key " + key), std::string::npos) << problem;
}

// A recording made before a key joined the dump still passes: the dumps grow only by adding keys.
TEST(Recordings, KeysAddedToTheDumpLaterArePassedOver) {
  const std::vector<Recording> all = FindRecordings(NUBERA_RECORDINGS_DIR);
  ASSERT_FALSE(all.empty());
  const Recording& source = all.front();
  const std::string copyDir = MakeWorkDir(false, false);
  fs::copy(source.dir, copyDir, fs::copy_options::recursive);
  Recording older = source;
  older.dir = copyDir;
  older.script = fs::path(copyDir) / source.script.filename();
  // Without its second key, in the last dump and in the trail.
  const std::string json = ReadText(older.script.string() + ".json");
  recording::Member m[64];
  ASSERT_GE(recording::SplitMembers(json.data(), static_cast<int>(json.size()), m, 64), 3);
  auto name = [&m](const std::string& text, int i) {
    return text.substr(static_cast<std::size_t>(m[i].nameStart), static_cast<std::size_t>(m[i].nameLength));
  };
  const std::string key = name(json, 1);
  const std::string without = json.substr(0, static_cast<std::size_t>(m[1].nameStart - 1)) +
                              json.substr(static_cast<std::size_t>(m[2].nameStart - 1));
  std::ofstream(older.script.string() + ".json", std::ios::binary | std::ios::trunc) << without;
  const Trail trail = ReadTrail(older.script.string() + ".trail");
  std::ostringstream text;
  for (const auto& [frame, changes] : trail.lines) {
    text << frame;
    for (const auto& [k, h] : changes) {
      char hex[9];
      std::snprintf(hex, sizeof hex, "%08x", h);
      if (k != key) text << ' ' << k << '=' << hex;
    }
    text << '\n';
  }
  std::ofstream(older.script.string() + ".trail", std::ios::binary | std::ios::trunc) << text.str();
  EXPECT_EQ(CheckRecording(older), "") << "without " << key;
  // And a changed value of a key it does know is still caught.
  std::string changed = without;
  ASSERT_GE(recording::SplitMembers(changed.data(), static_cast<int>(changed.size()), m, 64), 2);
  const std::string other = name(changed, 1);
  changed.replace(static_cast<std::size_t>(m[1].valueStart), static_cast<std::size_t>(m[1].valueLength), "12345");
  std::ofstream(older.script.string() + ".json", std::ios::binary | std::ios::trunc) << changed;
  const std::string problem = CheckRecording(older);
  EXPECT_NE(problem.find(", key " + other), std::string::npos) << problem;
}

}  // namespace
