// The screens a new player meets, in each language, against golden pictures kept beside this test: the
// title, the stage select, a stage with its help open, and the editor with its quit question and with its
// stage list. A layout or wording change shows as a failing picture. NUBERA_UPDATE_GOLDEN=1 writes the
// pictures instead (look at every one before keeping it).
#include <fcntl.h>
#include <sys/stat.h>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/events.h"
#include "tests/support/replay_harness.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGolden = NUBERA_GOLDEN_DIR;
const std::string kStageDir = "エディタデータ";

// A PNG as 0x00RRGGBB pixels, with its size; empty when it cannot be read.
struct Picture {
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
};
Picture LoadPicture(const fs::path& path) {
  Picture p;
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (loaded == nullptr) return p;
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
  SDL_FreeSurface(loaded);
  if (rgb == nullptr) return p;
  p.w = rgb->w;
  p.h = rgb->h;
  for (int y = 0; y < rgb->h; ++y) {
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(rgb->pixels) + y * rgb->pitch);
    for (int x = 0; x < rgb->w; ++x) p.pixels.push_back(row[x] & 0xFFFFFF);
  }
  SDL_FreeSurface(rgb);
  return p;
}

// "" when the two pictures are the same pixel for pixel; else how they differ.
std::string Difference(const Picture& want, const Picture& got) {
  if (want.pixels.empty()) return "no golden picture";
  if (got.pixels.empty()) return "no screenshot";
  if (want.w != got.w || want.h != got.h) return "sizes differ";
  int count = 0, first = -1;
  for (std::size_t i = 0; i < want.pixels.size(); ++i) {
    if (want.pixels[i] == got.pixels[i]) continue;
    if (first < 0) first = static_cast<int>(i);
    ++count;
  }
  if (count == 0) return "";
  return std::to_string(count) + " pixels differ, the first at (" + std::to_string(first % want.w) + ", " +
         std::to_string(first / want.w) + ")";
}

// A stage file of the list, dated as the list shows it on every run (24 May 2009, noon, in UTC).
void WriteDatedStage(const std::string& path) {
  WriteBytes(path, std::vector<unsigned char>(1452, 0xFF));
  const timespec noon[2] = {{1243166400, 0}, {1243166400, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), noon, 0), 0) << path;
}

struct Screen {
  const char* name;
  const char* program;
  std::string script;  // without the language and the shot
  int shotFrame;
  std::string ending = "";  // how the run ends after the shot; "": a close line
};

std::vector<Screen> Screens() {
  const std::string returnKey = ScriptKeyPress(100, "RETURN");
  return {
      {"title", "game", "", 90},
      {"select", "game", returnKey, 200},
      // Stage 1 from the select, then H: the help over the standing stage.
      {"play_help", "game", returnKey + ScriptKeyPress(200, "A") + ScriptKeyPress(300, "H"), 310},
      // A painted cell, then Escape: the question before quitting stays open on the screen.
      // いいえ (Right from はい, then Return) ends the editor without saving.
      {"editor_question", "editor", "dialogs live\n" + ScriptClick(10, 120, 120) + ScriptKeyPress(20, "ESCAPE"), 30,
       ScriptKeyPress(32, "RIGHT") + ScriptKeyPress(36, "RETURN")},
      // 開く: the name prompt with the folder's stages listed.
      {"editor_stage_list", "editor", "dialogs live\n" + ScriptClick(10, 170, 10), 30},
  };
}

TEST(LanguageShots, EachScreenMatchesItsGoldenPictureInEachLanguage) {
  ASSERT_EQ(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG, IMG_INIT_PNG);
  const bool update = std::getenv("NUBERA_UPDATE_GOLDEN") != nullptr;
  setenv("TZ", "UTC", 1);
  for (const char* language : {"ja", "en"}) {
    for (const Screen& screen : Screens()) {
      const std::string name = std::string(screen.name) + "_" + language;
      SCOPED_TRACE(name);
      const std::string dir = MakeWorkDir(true, true);
      WriteDatedStage(dir + "/" + kStageDir + "/first.dat");
      WriteDatedStage(dir + "/" + kStageDir + "/ステージ２.dat");
      const std::string script = "seed 7\nlanguage " + std::string(language) + "\n" + screen.script + "shot " +
                                 std::to_string(screen.shotFrame) + " shot.png\ndump " +
                                 std::to_string(screen.shotFrame) + " state.json\n" +
                                 (screen.ending.empty() ? "close " + std::to_string(screen.shotFrame + 1) + "\n"
                                                        : screen.ending);
      const ReplayRun run = RunReplay(screen.program, script, dir);
      ASSERT_EQ(run.exitCode, 0) << run.output;
      EXPECT_EQ(ReadJsonFile(dir, "state.json").at("language"), language);
      const fs::path shot = fs::path(dir) / "shot.png";
      const fs::path golden = kGolden / (name + ".png");
      if (update) {
        fs::copy_file(shot, golden, fs::copy_options::overwrite_existing);
        continue;
      }
      const std::string difference = Difference(LoadPicture(golden), LoadPicture(shot));
      EXPECT_EQ(difference, "") << "see " << shot;
    }
  }
}

// The check itself: one changed pixel is a difference.
TEST(LanguageShots, OneChangedPixelIsADifference) {
  Picture a;
  a.w = 2;
  a.h = 2;
  a.pixels = {1, 2, 3, 4};
  Picture b = a;
  EXPECT_EQ(Difference(a, b), "");
  b.pixels[3] = 5;
  EXPECT_EQ(Difference(a, b), "1 pixels differ, the first at (1, 1)");
  EXPECT_EQ(Difference(Picture{}, b), "no golden picture");
}

// The player's settings never reach the runner: language=en there, Japanese in the run, unless the script
// says otherwise.
TEST(LanguageShots, TheRunnerStaysJapaneseWhateverThePlayersSettingsSay) {
  const std::string config = MakeWorkDir(false, false);
  fs::create_directories(config + "/nubera-shooter");
  const std::string ini = "[settings]\nlanguage=en\n";
  WriteBytes(config + "/nubera-shooter/settings.ini", std::vector<unsigned char>(ini.begin(), ini.end()));
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  const std::string kept = oldConfig != nullptr ? oldConfig : "";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("LANG", "en_US.UTF-8", 1);
  for (const char* program : {"game", "editor"}) {
    SCOPED_TRACE(program);
    const std::string dir = MakeWorkDir(true, true);
    const ReplayRun run = RunReplay(program, "dump 5 state.json\nclose 6\n", dir);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ReadJsonFile(dir, "state.json").at("language"), "ja");
    // L switches at once, in the runner as in the window.
    const std::string switched = MakeWorkDir(true, true);
    const ReplayRun second = RunReplay(program, ScriptKeyPress(3, "L") + "dump 6 state.json\nclose 7\n", switched);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(ReadJsonFile(switched, "state.json").at("language"), "en");
  }
  if (oldConfig != nullptr) {
    setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

// The script's `language` line picks a table; one that names no table is refused like any bad line (exit 2).
TEST(LanguageShots, TheScriptsLanguageLineChoosesATableOrIsRefused) {
  struct Case {
    const char* line;
    int exitCode;
  };
  for (const Case& c : {Case{"language en\n", 0}, Case{"language zz\n", 2}}) {
    SCOPED_TRACE(c.line);
    const std::string dir = MakeWorkDir(true, true);
    const ReplayRun run = RunReplay("game", std::string(c.line) + "dump 1 state.json\nclose 2\n", dir);
    ASSERT_EQ(run.exitCode, c.exitCode) << run.output;
    if (c.exitCode == 0) {
      EXPECT_EQ(ReadJsonFile(dir, "state.json").at("language"), "en");
    } else {
      EXPECT_NE(run.output.find("language zz has no texts"), std::string::npos) << run.output;
    }
  }
}

}  // namespace
