// nubera-replay run as a program: script errors, frame counting, the rand queue, logging, determinism.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/replay_harness.h"

namespace {

// Runs nubera-replay on short scripts and judges it from outside. Each test makes a work
// directory, hands RunReplay a program name and the script text, and gets back the exit code, the
// printed output and the logged events; dumps and screenshots are read from the directory. Exit
// code 0 stands for a run that ended normally, 2 for one that was refused or stopped. The tests on
// seeds and the clock compare separate runs, so they rely on equal scripts giving equal results.
bool Exists(const std::string& dir, const std::string& name) { return std::filesystem::exists(dir + "/" + name); }

struct BadScript {
  const char* script;
  int line;         // the line the message must name
  const char* text; // and a part of that line it must quote
};

const BadScript kBadScripts[] = {
    {"close 3\nbogus 1\n", 2, "bogus 1"},
    {"# comment\n\nkey Q sideways\n", 3, "key Q sideways"},
    {"text \"unterminated\n", 1, "text \"unterminated"},
    {"text \"a\\tb\"\n", 1, "text \"a\\tb\""},
    {"rand 1 two\n", 1, "rand 1 two"},
    {"close 1\nclose 2\n", 2, "close 2"},
    {"shot 3\n", 1, "shot 3"},
    {"at -1", 1, "at -1"},
};

TEST(ReplayScript, MalformedLineStopsTheRunnerBeforeStartUp) {
  for (const BadScript& bad : kBadScripts) {
    const std::string dir = MakeWorkDir(false, false);
    const ReplayRun run = RunReplay("game", bad.script, dir);
    EXPECT_EQ(run.exitCode, 2) << bad.script;
    EXPECT_NE(run.output.find("script.txt:" + std::to_string(bad.line) + ": "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(bad.text), std::string::npos) << run.output;
    EXPECT_TRUE(run.events.empty()) << "nothing ran, so nothing is logged";
    EXPECT_FALSE(Exists(dir, "セーブデータ.pack")) << "the game never started";
  }
}

TEST(ReplayScript, UnknownProgramIsRefused) {
  const std::string dir = MakeWorkDir(false, false);
  const ReplayRun run = RunReplay("tetris", "close 1\n", dir);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.output.find("usage"), std::string::npos) << run.output;
}

TEST(ReplayFrames, DumpFollowsItsFrameAndCloseEndsAfterIt) {
  const std::string dir = MakeWorkDir();
  // The title picture starts at x 0 and moves one pixel a frame to the right.
  const ReplayRun run = RunReplay("game", "dump 0 d0.json\ndump 1 d1.json\ndump 7 d7.json\nclose 7\ndump 8 d8.json\n", dir);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const nlohmann::json d0 = ReadJsonFile(dir, "d0.json");
  const nlohmann::json d1 = ReadJsonFile(dir, "d1.json");
  const nlohmann::json d7 = ReadJsonFile(dir, "d7.json");
  EXPECT_EQ(d0["frame"], 0);
  EXPECT_EQ(d0["title"]["x"], 0);
  EXPECT_EQ(d1["frame"], 1);
  EXPECT_EQ(d1["title"]["x"], 1);
  EXPECT_EQ(d7["frame"], 7);
  EXPECT_EQ(d7["title"]["x"], 7);
  // close 7 still lets the dump of frame 7 be written, but frame 8 is never reached. The missing
  // dump is only reported: the exit code stays 0.
  EXPECT_FALSE(Exists(dir, "d8.json"));
  EXPECT_NE(run.output.find("d8.json not written"), std::string::npos) << run.output;
  ASSERT_FALSE(run.events.empty());
  EXPECT_EQ(run.events.back(), (nlohmann::json{{"frame", 7}, {"type", "exit"}, {"code", 0}}));
}

TEST(ReplayFrames, KeysActFromTheirFrame) {
  const std::string dir = MakeWorkDir();
  // The key press must show in the dump of its own frame: scene 0 in frame 3, scene 2 in frame 4.
  // The release at frame 5 lies past the close and never happens.
  const ReplayRun run = RunReplay("game", "at 4\nkey RETURN down\nat 5\nkey RETURN up\ndump 3 d3.json\ndump 4 d4.json\nclose 4\n", dir);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ReadJsonFile(dir, "d3.json")["scene"], 0);
  EXPECT_EQ(ReadJsonFile(dir, "d4.json")["scene"], 2);
  const std::vector<nlohmann::json> sounds = EventsOfType(run, "sound");
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0], (nlohmann::json{{"frame", 0}, {"type", "sound"}, {"name", "kidou.wav"}, {"mode", 1}}));
  EXPECT_EQ(sounds[1], (nlohmann::json{{"frame", 4}, {"type", "sound"}, {"name", "koukaonn06.wav"}, {"mode", 0}}));
  EXPECT_EQ(EventsOfType(run, "stopsound").at(0)["frame"], 4);
}

TEST(ReplayFrames, ProgramEndingByItselfEndsTheRun) {
  const std::string dir = MakeWorkDir();
  // There is no close line: the game quits on ESCAPE, and the exit event carries that frame, 3.
  const ReplayRun run = RunReplay("game", "at 3\nkey ESCAPE down\ndump 2 d2.json\n", dir);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ReadJsonFile(dir, "d2.json")["frame"], 2);
  EXPECT_EQ(run.events.back(), (nlohmann::json{{"frame", 3}, {"type", "exit"}, {"code", 0}}));
}

TEST(ReplayRand, QueuedDrawsComeFirstInScriptOrder) {
  const std::string dir = MakeWorkDir();
  // Start-up places select ball 0 with x = GetRandom(545), y = GetRandom(385), then two motion codes.
  const ReplayRun run = RunReplay("game", "rand 545 385\nat 2\nrand 3 0\ndump 0 d0.json\nclose 0\n", dir);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // "rand 3 0" stands under "at 2" but is used in frame 0, since the queue follows the script's
  // order and ignores frames. The four values fill x, y, h and v in turn.
  EXPECT_EQ(ReadJsonFile(dir, "d0.json")["selectBalls"][0],
            (nlohmann::json{{"x", 545}, {"y", 385}, {"h", 3}, {"v", 0}}));
}

TEST(ReplayRand, QueuedValueOutsideItsDrawStopsTheRunner) {
  const std::string dir = MakeWorkDir();
  // 546 is one more than the first draw, GetRandom(545), can give. The line itself is well formed,
  // so the run starts and stops only at the draw, leaving an exit event where a malformed line
  // leaves none.
  const ReplayRun run = RunReplay("game", "rand 546\nclose 5\n", dir);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.output.find("rand value 546"), std::string::npos) << run.output;
  ASSERT_FALSE(run.events.empty());
  EXPECT_EQ(run.events.back(), (nlohmann::json{{"frame", 0}, {"type", "exit"}, {"code", 2}}));
}

TEST(ReplayRand, SeedDecidesTheDraws) {
  auto balls = [](const char* script) {
    const std::string dir = MakeWorkDir();
    EXPECT_EQ(RunReplay("game", script, dir).exitCode, 0);
    return ReadJsonFile(dir, "d.json")["selectBalls"];
  };
  EXPECT_EQ(balls("seed 3\ndump 0 d.json\nclose 0\n"), balls("seed 3\ndump 0 d.json\nclose 0\n"));
  EXPECT_NE(balls("seed 3\ndump 0 d.json\nclose 0\n"), balls("seed 4\ndump 0 d.json\nclose 0\n"));
  // Without a seed line the runner behaves as with seed 1.
  EXPECT_EQ(balls("dump 0 d.json\nclose 0\n"), balls("seed 1\ndump 0 d.json\nclose 0\n"));
}

TEST(ReplayLog, MessageBoxesAndLineInputAreLogged) {
  const std::string dir = MakeWorkDir();
  // Title -> stage select -> G: the name entry asks for a name; no such stage file exists.
  const ReplayRun run = RunReplay("game",
                                  "text \"ない\\\"名前\"\n"
                                  "at 2\nkey RETURN down\nat 3\nkey RETURN up\n"
                                  "at 5\nkey G down\nat 6\nkey G up\nclose 8\n",
                                  dir);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The first box is start-up finding no save data it can open. The second belongs to the name
  // entry, which comes one frame after G goes down: pressed in 5, logged in 6.
  const std::vector<nlohmann::json> boxes = EventsOfType(run, "messagebox");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], (nlohmann::json{{"frame", 0},
                                      {"type", "messagebox"},
                                      {"caption", "エラー"},
                                      {"text", "セーブデータが開けません。データを初期化します。"},
                                      {"icon", "error"}}));
  EXPECT_EQ(boxes[1]["frame"], 6);
  EXPECT_EQ(boxes[1]["caption"], "エラー");
  EXPECT_EQ(boxes[1]["icon"], "error");
  const std::vector<nlohmann::json> inputs = EventsOfType(run, "input");
  ASSERT_EQ(inputs.size(), 1u);
  // The script escapes the inner quote with a backslash and the logged answer holds the bare
  // quote, so the escape is undone before use.
  EXPECT_EQ(inputs[0], (nlohmann::json{{"frame", 6},
                                       {"type", "input"},
                                       {"maxBytes", 40},
                                       {"result", "confirmed"},
                                       {"text", "ない\"名前"}}));
}

TEST(ReplayLog, EmptyAnswerQueueCancelsTheInput) {
  const std::string dir = MakeWorkDir();
  // With no text line the name entry finds no answer waiting. Closing at 6 is late enough, as the
  // entry comes in that frame.
  const ReplayRun run = RunReplay("game", "at 2\nkey RETURN down\nat 3\nkey RETURN up\nat 5\nkey G down\nclose 6\n", dir);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::vector<nlohmann::json> inputs = EventsOfType(run, "input");
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0]["result"], "cancelled");
  EXPECT_EQ(inputs[0]["text"], "");
}

// The first bytes of a PNG and its size from the IHDR chunk.
void ExpectScreenPng(const std::vector<unsigned char>& png) {
  // Signature 8, chunk length 4, type 4, width 4 and height 4 bytes make 24, so the reads below
  // stay inside the data.
  ASSERT_GT(png.size(), 24u);
  const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(std::equal(signature, signature + 8, png.begin()));
  const auto be32 = [&](std::size_t at) {
    // The cast is for the top byte: one of 128 or more shifted by 24 would not fit an int.
    return (static_cast<unsigned>(png[at]) << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
  };
  EXPECT_EQ(be32(16), 640u);
  EXPECT_EQ(be32(20), 480u);
}

TEST(ReplayDeterminism, SameScriptTwiceGivesIdenticalBytes) {
  const std::string script =
      "seed 11\nshot 30 s.png\ndump 30 d.json\nat 2\nkey RETURN down\nat 3\nkey RETURN up\n"
      "at 10\nkey A down\nat 11\nkey A up\nat 20\nkey Z down\nat 30\nkey Z up\nclose 30\n";
  const std::string a = MakeWorkDir();
  const std::string b = MakeWorkDir();
  const ReplayRun runA = RunReplay("game", script, a);
  const ReplayRun runB = RunReplay("game", script, b);
  EXPECT_EQ(runA.exitCode, 0) << runA.output;
  EXPECT_EQ(runB.exitCode, 0) << runB.output;
  for (const char* name : {"events.jsonl", "s.png", "d.json"}) {
    const std::vector<unsigned char> first = ReadBytes(a + "/" + name);
    // Two empty results would compare equal, so each has to hold something first.
    EXPECT_FALSE(first.empty()) << name;
    EXPECT_TRUE(first == ReadBytes(b + "/" + name)) << name << " differs between two runs";
  }
  ExpectScreenPng(ReadBytes(a + "/s.png"));
}

// Stage 1 with one ball fired at frame 60: by frame 300 it has broken blocks, and lastBreak holds the
// clock of the last break.
const char* const kBreakScript =
    "at 2\nkey RETURN down\nat 3\nkey RETURN up\nat 10\nkey A down\nat 11\nkey A up\n"
    "at 60\nkey Z down\nat 61\nkey Z up\ndump 300 d.json\nclose 300\n";

// A one-second MIDI file: a note held 960 ticks at 480 ticks a beat and 120 beats a minute.
const std::vector<unsigned char> kOneSecondMidi = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,  //
    'M', 'T', 'r', 'k', 0, 0, 0, 13,                          //
    0x00, 0x90, 0x3C, 0x40, 0x87, 0x40, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};

// prefix goes in front of the script, so a clock line is read before the first "at" line.
int LastBreak(const std::string& prefix, bool withStartUpMusic) {
  const std::string dir = MakeWorkDir();
  if (withStartUpMusic) WriteBytes(dir + "/zettai.mid", kOneSecondMidi);
  const ReplayRun run = RunReplay("game", prefix + kBreakScript, dir);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::vector<nlohmann::json> music = EventsOfType(run, "music");
  const nlohmann::json startUpMusic = {{"frame", 0}, {"type", "music"}, {"name", "zettai.mid"}, {"mode", 0}};
  // The start-up music must be logged exactly when its file was written, or the clock would be
  // compared for a piece that never played. The empty check guards music[0].
  EXPECT_EQ(!music.empty() && music[0] == startUpMusic, withStartUpMusic);
  return ReadJsonFile(dir, "d.json")["lastBreak"].get<int>();
}

TEST(ReplayClock, StartsAtTheClockLineAndWrapsLikeAThirtyTwoBitCounter) {
  // The runs differ only in their starting clock, so lastBreak must move by exactly that amount.
  // With base above 1000 the wrapped value, base - 296, stays positive.
  const int base = LastBreak("", false);
  EXPECT_GT(base, 1000) << "the ball broke nothing, so the clock was never read";
  EXPECT_EQ(LastBreak("clock 1000000\n", false), base + 1000000);
  // 4294967000 + base passes 2^32 and comes back as base - 296.
  EXPECT_EQ(LastBreak("clock 4294967000\n", false), base - 296);
}

TEST(ReplayClock, StartUpMusicWaitAddsItsLength) {
  // 960 ticks at 480 a beat are 2 beats, which last 1,000 ms at 120 beats a minute. The wait has
  // to move the clock without changing play, or the difference would not be exactly that.
  EXPECT_EQ(LastBreak("", true), LastBreak("", false) + 1000);
}

TEST(ReplayEditor, RunsTheEditorWithItsDump) {
  const std::string dir = MakeWorkDir();
  const ReplayRun run = RunReplay("editor", "dump 1 d.json\nclose 2\n", dir);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const nlohmann::json dump = ReadJsonFile(dir, "d.json");
  EXPECT_EQ(dump["frame"], 1);
  EXPECT_EQ(dump["cells"].size(), 361u);
  EXPECT_EQ(dump["fileName"], "");
  // With no file open the path is null, while the name is an empty string.
  EXPECT_TRUE(dump["filePath"].is_null());
  EXPECT_EQ(run.events.back(), (nlohmann::json{{"frame", 2}, {"type", "exit"}, {"code", 0}}));
}

}  // namespace
