// The shell tests' working folders, loaded assets and event queries.
#include "tests/game_shell/shell_fixture.h"

#include <climits>
#include <cstdlib>

#include "common/little_endian.h"

namespace {

// Sets up the state the shell tests run on. Images load once, in the global environment, and a
// copy of the filled asset table is kept in g_loaded. Before each test the fixture puts that copy
// back into g_assets, reloads the sounds and moves into a new working folder; afterwards it
// returns to the old one. The remaining functions query the event log or build stage and save
// files as bytes.
game::Assets g_loaded;
std::string g_assetsDir;

int LoadTestImage(const char* file) { return LoadImage((g_assetsDir + "/イメージパック/" + file).c_str(), 0); }
int LoadTestSound(const char* file) { return LoadSound((g_assetsDir + "/イメージパック/" + file).c_str(), 3, -1); }

// Starts the headless platform once and loads the shell's assets from a folder holding the generated
// pictures and sounds.
class PlatformEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    HeadlessReset();
    ASSERT_EQ(PlatformInit(), 0);
    ASSERT_EQ(SetDrawTarget(kDrawTargetBackBuffer), 0);
    // Straight from the build's generated folder: test processes may run side by side.
    g_assetsDir = NUBERA_RUN_DIR;
    game::ResetGameState();
    game::Assets& a = game::g_assets;
    a.titleBackground = LoadTestImage("haikei01.png");
    a.selectBackground = LoadTestImage("haikei02.png");
    a.entryBackground = LoadTestImage("haikei03.png");
    a.titlePicture = LoadTestImage("aitemu01.png");
    ASSERT_EQ(LoadImageSheet((g_assetsDir + "/イメージパック/aitemu02.png").c_str(), 64, 8, 8, 100, 100,
                             a.ballSheet, 0),
              0);
    ASSERT_NE(a.titleBackground, kInvalidHandle);
    a.white = MakeColor(255, 255, 255);
    a.red = MakeColor(255, 0, 0);
    a.blue = MakeColor(0, 0, 255);
    // Taken before any sound is loaded, so the copy carries no usable sound handles; ResetPlatform
    // supplies those.
    g_loaded = a;
  }
  void TearDown() override { PlatformEnd(); }
};

// Initialising this constant registers the environment before main runs the tests. GoogleTest owns
// the object and deletes it, so nothing here may.
const ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new PlatformEnvironment);

}  // namespace

const game::Assets& ShellTestAssets() { return g_loaded; }

void ResetPlatform() {
  HeadlessReset();
  // The reset releases every sound: load the shell's again, with the handles the shell plays.
  game::Assets& a = game::g_assets;
  a.startupSound = LoadTestSound("kidou.wav");
  a.stageStartSound = LoadTestSound("koukaonn02.wav");
  a.clearSound = LoadTestSound("koukaonn05.wav");
  a.titleConfirmSound = LoadTestSound("koukaonn06.wav");
  a.selectMusic = LoadMusic((g_assetsDir + "/イメージパック/onngaku01.mid").c_str());
  ASSERT_NE(a.startupSound, kInvalidHandle);
  ASSERT_NE(a.selectMusic, kInvalidHandle);
}

void ShellTest::SetUp() {
  game::ResetGameState();
  // Must come before ResetPlatform, which writes the new sound handles into g_assets; copied
  // afterwards, g_loaded would overwrite them.
  game::g_assets = g_loaded;
  ResetPlatform();
  char old[PATH_MAX];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  oldDir_ = old;
  dir_ = MakeWorkDir(false, true);
  ASSERT_EQ(chdir(dir_.c_str()), 0);
}

void ShellTest::TearDown() { ASSERT_EQ(chdir(oldDir_.c_str()), 0); }

// A count of 1 marks a key as pressed in this very frame. An empty list releases every key. Codes
// index the array unchecked.
void ShellTest::PressOnly(std::initializer_list<int> scanCodes) {
  for (std::int32_t& c : game::g_shell.input.keys.count) c = 0;
  for (int code : scanCodes) game::g_shell.input.keys.count[code] = 1;
}

std::vector<nlohmann::json> LoggedEvents(const std::string& type) { return EventsOfType(HeadlessEvents(), type); }

int CountLogged(const std::string& type, const std::string& name) {
  return CountEvents(HeadlessEvents(), type, "name", name);
}

std::vector<unsigned char> StageFileBytes(const std::vector<std::int32_t>& words) {
  std::vector<unsigned char> bytes(words.size() * 4);
  // Word i fills bytes 4i to 4i + 3, lowest byte first, whatever the host's byte order.
  for (std::size_t i = 0; i < words.size(); ++i) StoreLe32(bytes.data() + 4 * i, words[i]);
  return bytes;
}

// With first 100, cell 0 holds 100 and cell 5 holds 105, so a misplaced cell shows in its value.
std::vector<std::int32_t> NumberedStageWords(std::int32_t first, std::int32_t speed, std::int32_t paddle) {
  std::vector<std::int32_t> words(kGridCells + 2);
  for (int i = 0; i < kGridCells; ++i) words[static_cast<std::size_t>(i)] = first + i;
  words[kGridCells] = speed;
  words[kGridCells + 1] = paddle;
  return words;
}

// Four words make 16 bytes; shots of 10 begin them with 0A 00 00 00.
std::vector<unsigned char> SaveBytes(std::int32_t shots, std::int32_t unlocked, std::int32_t high,
                                     std::int32_t mode) {
  return StageFileBytes({shots, unlocked, high, mode});
}
