// Standing still end to end, through nubera-replay: P in play, H over each scene, the window losing the
// keyboard focus, and the sound level keys, in the game and the editor.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/stage_file.h"
#include "common/tiles.h"
#include "tests/support/replay_harness.h"

namespace {

using nlohmann::json;

constexpr const char* kSaveName = "セーブデータ.pack";

std::string Dump(int frame, const std::string& name) { return "dump " + std::to_string(frame) + " " + name + "\n"; }

// Every key but those that tell frames apart or say why the game stands still.
json Moving(json dump) {
  for (const char* key : {"frame", "paused", "help"}) dump.erase(key);
  return dump;
}

// The editor stage of one plain block on the first ball's path (the replay play tests' stage): the ball
// fired at frame 6 breaks it at frame 82, and the stage ends more than 5000 ms of play later, when the
// select starts its music again. `between` is added to the script.
ReplayRun PlayEditorStageClear(const std::string& dir, const std::string& between) {
  WriteBytes(dir + "/" + kSaveName, LittleEndianWords({3, 2, 0, 0}));
  std::vector<std::int32_t> words(kGridCells, kTileEmpty);
  words[static_cast<std::size_t>(StageFileIndex(5, 10))] = 3;
  words.push_back(1);  // ballSpeed
  words.push_back(0);  // paddleIndex
  WriteBytes(dir + "/エディタデータ/c.dat", LittleEndianWords(words));
  return RunReplay("game",
                   ScriptKeyPress(2, "RETURN") + ScriptKeyPress(4, "G") + "text \"c\"\nmouse 200 300\n" + ScriptKeyPress(6, "Z") + between +
                       "close 2600\n",
                   dir);
}

constexpr int kBreakFrame = 82;
constexpr int kStandStillFrom = 150;  // in the clear's fall
constexpr int kStandStillFrames = 1000;

struct StillCase {
  const char* name;
  std::string start, end;  // script lines of the standing still's first frame, and of the one that ends it
};

// Standing still for 1000 frames in the clear's 5000 ms fall moves the stage's end exactly 1000 frames on:
// the clock the game reads stood still. Meanwhile nothing of the game moves and no sound starts.
TEST(StandStill, PauseAndAwayKeepTheClearWaitWhole) {
  const std::string plainDir = MakeWorkDir();
  const ReplayRun plain = PlayEditorStageClear(plainDir, "");
  ASSERT_EQ(plain.exitCode, 0) << plain.output;
  ASSERT_EQ(FirstEventFrame(plain.events, "sound", "name", "koukaonn04.wav"), kBreakFrame);
  // The select's music starts again in the frame after the stage has ended.
  const int plainEnd = FirstEventFrame(plain.events, "music", "name", "onngaku01.mid", kBreakFrame);
  ASSERT_GT(plainEnd, kBreakFrame + 300) << "the fall lasts 5000 ms";

  const int from = kStandStillFrom;
  const int to = kStandStillFrom + kStandStillFrames;
  const StillCase cases[] = {
      {"P", ScriptKeyPress(from, "P"), ScriptKeyPress(to, "P")},
      {"focus", "at " + std::to_string(from) + "\nfocus lost\n", "at " + std::to_string(to) + "\nfocus gained\n"},
      // The help pauses a play scene; a key closes it, P resumes.
      {"H", ScriptKeyPress(from, "H") + ScriptKeyPress(from + 500, "SPACE"), ScriptKeyPress(to, "P")},
  };
  for (const StillCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = MakeWorkDir();
    const ReplayRun run = PlayEditorStageClear(
        dir, c.start + c.end + Dump(from - 1, "before.json") + Dump(from, "first.json") + Dump(to - 1, "last.json") +
                 Dump(to, "after.json") + "shot " + std::to_string(from + 10) + " still.png\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(FirstEventFrame(run.events, "music", "name", "onngaku01.mid", kBreakFrame), plainEnd + kStandStillFrames);

    const json before = ReadJsonFile(dir, "before.json");
    const json first = ReadJsonFile(dir, "first.json");
    const json last = ReadJsonFile(dir, "last.json");
    EXPECT_EQ(before["scene"], -9);
    EXPECT_EQ(before["paused"], 0);
    EXPECT_EQ(first["paused"], 1);
    EXPECT_EQ(last["paused"], 1);
    EXPECT_EQ(Moving(first), Moving(before)) << "nothing moves from the first frame standing still";
    EXPECT_EQ(Moving(last), Moving(before)) << "nor in the last";
    EXPECT_EQ(ReadJsonFile(dir, "after.json")["paused"], 0);
    for (const json& e : run.events) {
      const int frame = e["frame"].get<int>();
      EXPECT_FALSE(frame >= from && frame < to && e["type"] != "exit") << "while standing still: " << e.dump();
    }
  }
}

// The picture while standing still: the last one shown, dimmed, with the "一時停止中" band across it.
TEST(StandStill, AwayShowsTheDimmedPictureWithItsBand) {
  const std::string dir = MakeWorkDir();
  const ReplayRun run = RunReplay("game",
                                  ScriptKeyPress(2, "RETURN") + "shot 80 shown.png\nat 81\nfocus lost\nshot 81 away.png\n"
                                  "shot 120 later.png\nclose 120\n",
                                  dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  auto load = [&](const char* name) {
    SDL_Surface* s = IMG_Load((dir + "/" + name).c_str());
    EXPECT_NE(s, nullptr) << name;
    SDL_Surface* rgb = s != nullptr ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB888, 0) : nullptr;
    SDL_FreeSurface(s);
    return rgb;
  };
  auto at = [](SDL_Surface* s, int x, int y) {
    return static_cast<const std::uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] & 0xFFFFFFu;
  };
  SDL_Surface* shown = load("shown.png");
  SDL_Surface* away = load("away.png");
  SDL_Surface* later = load("later.png");
  ASSERT_TRUE(shown != nullptr && away != nullptr && later != nullptr);
  long shownSum = 0, awaySum = 0;
  int differ = 0;
  for (int y = 0; y < 480; y += 7) {
    for (int x = 0; x < 640; x += 7) {
      if (y >= 200 && y < 280) continue;  // the band
      const std::uint32_t s = at(shown, x, y);
      const std::uint32_t a = at(away, x, y);
      shownSum += (s >> 16) + ((s >> 8) & 0xFF) + (s & 0xFF);
      awaySum += (a >> 16) + ((a >> 8) & 0xFF) + (a & 0xFF);
      differ += at(later, x, y) != a ? 1 : 0;
    }
  }
  EXPECT_LT(awaySum * 2, shownSum) << "dimmed to well under half";
  EXPECT_GT(awaySum * 4, shownSum) << "but still the picture";
  EXPECT_EQ(differ, 0) << "and it stays";
  EXPECT_EQ(at(away, 5, 240), 0x10131Cu) << "the band";
  SDL_FreeSurface(shown);
  SDL_FreeSurface(away);
  SDL_FreeSurface(later);
}

// H over the title and the stage select: the scene stands still, the key or click that closes the help does
// nothing else, P does nothing outside play.
TEST(StandStill, HelpOpensOverEachSceneAndAnyKeyOrClickClosesIt) {
  const std::string dir = MakeWorkDir();
  WriteBytes(dir + "/" + kSaveName, LittleEndianWords({10, 6, 0, 0}));
  const ReplayRun run = RunReplay(
      "game",
      ScriptKeyPress(5, "P") + Dump(6, "titleP.json") + ScriptKeyPress(10, "H") + Dump(10, "titleHelp.json") + Dump(39, "titleStill.json") +
          ScriptKeyPress(40, "RETURN") + Dump(40, "titleClosed.json") + ScriptKeyPress(50, "RETURN") + Dump(51, "select.json") +
          ScriptKeyPress(60, "H") + ScriptKeyPress(70, "A") + Dump(70, "selectClosedByA.json") + ScriptKeyPress(80, "H") +
          "at 90\nbutton down\nat 91\nbutton up\n" + Dump(90, "selectClosedByClick.json") + ScriptKeyPress(100, "B") +
          Dump(101, "stage2.json") + ScriptKeyPress(110, "H") + Dump(110, "playHelp.json") + ScriptKeyPress(120, "Z") +
          Dump(120, "playClosed.json") + ScriptKeyPress(130, "P") + Dump(130, "playResumed.json") + "close 131\n",
      dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ReadJsonFile(dir, "titleP.json")["paused"], 0) << "P pauses play scenes only";
  const json help = ReadJsonFile(dir, "titleHelp.json");
  EXPECT_EQ(help["help"], 1);
  EXPECT_EQ(help["paused"], 0);
  EXPECT_EQ(Moving(ReadJsonFile(dir, "titleStill.json")), Moving(help)) << "the title picture stands still";
  const json closed = ReadJsonFile(dir, "titleClosed.json");
  EXPECT_EQ(closed["help"], 0);
  EXPECT_EQ(closed["scene"], 0) << "the Return that closed the help did not pass the title";
  EXPECT_EQ(ReadJsonFile(dir, "select.json")["scene"], 2);
  const json byA = ReadJsonFile(dir, "selectClosedByA.json");
  EXPECT_EQ(byA["help"], 0);
  EXPECT_EQ(byA["scene"], 2) << "A closed the help and started nothing";
  EXPECT_EQ(ReadJsonFile(dir, "selectClosedByClick.json")["help"], 0);
  EXPECT_EQ(ReadJsonFile(dir, "stage2.json")["scene"], -2);
  const json playHelp = ReadJsonFile(dir, "playHelp.json");
  EXPECT_EQ(playHelp["help"], 1);
  EXPECT_EQ(playHelp["paused"], 1);
  const json playClosed = ReadJsonFile(dir, "playClosed.json");
  EXPECT_EQ(playClosed["help"], 0);
  EXPECT_EQ(playClosed["paused"], 1) << "the stage stays paused behind the closed help";
  EXPECT_TRUE(playClosed["balls"].empty()) << "Z closed the help and fired nothing";
  EXPECT_EQ(playClosed["shots"], 10);
  EXPECT_EQ(ReadJsonFile(dir, "playResumed.json")["paused"], 0);
}

struct LevelCase {
  const char* keys;  // M, - (12), = (13), keypad - (74) and + (78), one a frame
  int volume;
  int muted;
};

// M and the volume keys in the game's and the editor's dumps, in every scene, paused too.
TEST(StandStill, SoundLevelKeys) {
  const LevelCase cases[] = {
      {"", 100, 0},           {"12", 90, 0},          {"12 12 12", 70, 0}, {"13", 100, 0},
      {"12 13", 100, 0},      {"74 74 78", 90, 0},    {"M", 100, 1},       {"M M", 100, 0},
      {"M 12", 90, 1},        {"12 12 12 12 12 12 12 12 12 12 12 12", 0, 0},
  };
  for (const char* program : {"game", "editor"}) {
    for (const LevelCase& c : cases) {
      SCOPED_TRACE(std::string(program) + " [" + c.keys + "]");
      std::string script;
      int frame = 10;
      std::string keys = c.keys;
      for (std::size_t at = 0; at < keys.size();) {
        const std::size_t end = keys.find(' ', at);
        script += ScriptKeyPress(frame, keys.substr(at, end == std::string::npos ? std::string::npos : end - at));
        frame += 3;
        at = end == std::string::npos ? keys.size() : end + 1;
      }
      const std::string dir = MakeWorkDir();
      const ReplayRun run = RunReplay(program, script + Dump(frame, "d.json") + "close " + std::to_string(frame) + "\n", dir);
      ASSERT_EQ(run.exitCode, 0) << run.output;
      const json d = ReadJsonFile(dir, "d.json");
      EXPECT_EQ(d["volume"], c.volume);
      EXPECT_EQ(d["muted"], c.muted);
    }
  }
}

// The editor: H shows its help, a click closes it, and the editor takes the button only once released.
TEST(StandStill, EditorHelpClosedByAClickPaintsNothing) {
  const std::string dir = MakeWorkDir();
  const ReplayRun run = RunReplay("editor",
                                  "mouse 100 100\n" + ScriptKeyPress(3, "H") + Dump(3, "help.json") +
                                      "at 8\nbutton down\nat 12\nmouse 125 100\nat 14\nbutton up\n" +
                                      Dump(14, "held.json") + "at 16\nbutton down\nat 17\nbutton up\n" +
                                      Dump(17, "painted.json") + "close 17\n",
                                  dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  auto painted = [](const json& d) {
    int n = 0;
    for (const json& c : d["cells"]) n += c != -1 ? 1 : 0;
    return n;
  };
  EXPECT_EQ(painted(ReadJsonFile(dir, "help.json")), 0);
  EXPECT_EQ(painted(ReadJsonFile(dir, "held.json")), 0) << "the click that closed the help painted";
  const json after = ReadJsonFile(dir, "painted.json");
  EXPECT_EQ(painted(after), 1) << "a later click paints";
  EXPECT_EQ(after["cells"][StageFileIndex(5, 4)], 0);
}

}  // namespace
