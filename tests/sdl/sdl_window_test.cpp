// Tests of the SDL backend in a real window under Xvfb: events fed through SDL's own queue reach the platform
// operations as the programs see them; dialogs, sound waits and frame pacing behave as their contracts say.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "ui/dialog.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/shared/shared.h"
#include "ui/still.h"

namespace {

// ---- Feeding events ---------------------------------------------------------------------------------------

void PushKey(SDL_Scancode sc, bool down, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = sc;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

void PushText(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
  SDL_PushEvent(&e);
}

void PushEditing(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTEDITING;
  std::snprintf(e.edit.text, sizeof e.edit.text, "%s", text);
  e.edit.start = 0;
  e.edit.length = 0;
  SDL_PushEvent(&e);
}

void PushMouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
  }
  SDL_PushEvent(&e);
}

// A dialog's answer: steps pushed from a timer once the dialog waits, like a user typing after it opened.
// "T:text" typed text, "E:text" a composition, "D:n"/"U:n" key n (SDL scan code) down/up, "K:n" down and up,
// "A:" Alt+Return twice, "Q:" the window closed.
std::vector<std::string> g_steps;

Uint32 PushSteps(Uint32 /*interval*/, void* /*param*/) {
  for (const std::string& step : g_steps) {
    const std::string arg = step.substr(2);
    switch (step[0]) {
      case 'T':
        PushText(arg.c_str());
        break;
      case 'E':
        PushEditing(arg.c_str());
        break;
      case 'D':
        PushKey(static_cast<SDL_Scancode>(std::atoi(arg.c_str())), true);
        break;
      case 'U':
        PushKey(static_cast<SDL_Scancode>(std::atoi(arg.c_str())), false);
        break;
      case 'K':
        PushKey(static_cast<SDL_Scancode>(std::atoi(arg.c_str())), true);
        PushKey(static_cast<SDL_Scancode>(std::atoi(arg.c_str())), false);
        break;
      case 'A':  // Alt+Return, the full-screen shortcut, twice: there and back
        for (int i = 0; i < 2; ++i) {
          PushKey(SDL_SCANCODE_LALT, true, KMOD_LALT);
          PushKey(SDL_SCANCODE_RETURN, true, KMOD_LALT);
          PushKey(SDL_SCANCODE_RETURN, false, KMOD_LALT);
          PushKey(SDL_SCANCODE_LALT, false);
        }
        break;
      case 'Q': {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
        break;
      }
      default:
        break;
    }
  }
  return 0;
}

void AnswerLater(std::vector<std::string> steps) {
  g_steps = std::move(steps);
  SDL_AddTimer(80, PushSteps, nullptr);
}

std::string Step(char kind, int scancode) { return std::string(1, kind) + ":" + std::to_string(scancode); }

bool KeyRead(int key) {
  std::uint8_t keys[256];
  ReadKeyboard(keys);
  return keys[key] != 0;
}

// ---- Files for the sound tests -------------------------------------------------------------------------------

void WriteLe(std::FILE* f, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
}

// A mono 16-bit WAV of a quiet tone, `ms` long.
void WriteWav(const char* path, int ms) {
  const int rate = 22050;
  const int samples = rate * ms / 1000;
  std::FILE* f = std::fopen(path, "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("RIFF", f);
  WriteLe(f, 36 + samples * 2, 4);
  std::fputs("WAVEfmt ", f);
  WriteLe(f, 16, 4);
  WriteLe(f, 1, 2);
  WriteLe(f, 1, 2);
  WriteLe(f, rate, 4);
  WriteLe(f, rate * 2, 4);
  WriteLe(f, 2, 2);
  WriteLe(f, 16, 2);
  std::fputs("data", f);
  WriteLe(f, samples * 2, 4);
  for (int i = 0; i < samples; ++i) WriteLe(f, static_cast<std::uint32_t>((i / 25) % 2 != 0 ? 800 : -800), 2);
  std::fclose(f);
}

// A type-0 MIDI file: one note held for `ms` milliseconds at 500000 us per quarter, 480 ticks per quarter.
void WriteMidi(const char* path, int ms) {
  const std::uint32_t ticks = static_cast<std::uint32_t>(ms) * 480 / 500;
  std::vector<std::uint8_t> track = {0x00, 0xC0, 0x00, 0x00, 0x90, 60, 100};
  std::uint8_t delta[4];
  int n = 0;
  std::uint32_t t = ticks;
  delta[n++] = t & 0x7F;
  while ((t >>= 7) != 0) delta[n++] = 0x80 | (t & 0x7F);
  while (n > 0) track.push_back(delta[--n]);
  const std::uint8_t tail[] = {0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00};
  track.insert(track.end(), tail, tail + sizeof tail);
  std::FILE* f = std::fopen(path, "wb");
  ASSERT_NE(f, nullptr);
  const std::uint8_t header[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
  std::fwrite(header, 1, sizeof header, f);
  const std::uint32_t size = static_cast<std::uint32_t>(track.size());
  const std::uint8_t sizeBytes[] = {static_cast<std::uint8_t>(size >> 24), static_cast<std::uint8_t>(size >> 16),
                                    static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)};
  std::fwrite(sizeBytes, 1, 4, f);
  std::fwrite(track.data(), 1, track.size(), f);
  std::fclose(f);
}

// ---- The one platform of the run -------------------------------------------------------------------------

class SdlWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char dir[] = "/tmp/nubera-sdl-test-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    ASSERT_EQ(chdir(dir), 0);
    setenv("XDG_RUNTIME_DIR", dir, 1);
    if (std::getenv("SDL_AUDIODRIVER") == nullptr) setenv("SDL_AUDIODRIVER", "dummy", 1);
    ChangeWindowMode(1);
    ASSERT_EQ(PlatformInit(), 0);
    ASSERT_EQ(SetDrawTarget(kDrawTargetBackBuffer), 0);
    EXPECT_EQ(SetDrawTarget(0), -1);
    // Resource 101 is the icon the program gave; before that, and under any other number, there is none.
    EXPECT_EQ(SetWindowIcon(101), -1);
    static std::uint32_t icon[kMaxProgramIconSize * kMaxProgramIconSize];
    for (std::uint32_t& p : icon) p = 0xFF00FF00u;
    EXPECT_EQ(SetProgramIcon(nullptr, 32), -1);
    EXPECT_EQ(SetProgramIcon(icon, 0), -1);
    EXPECT_EQ(SetProgramIcon(icon, kMaxProgramIconSize + 1), -1);
    EXPECT_EQ(SetProgramIcon(icon, kMaxProgramIconSize), 0);
    EXPECT_EQ(SetWindowIcon(102), -1);
    EXPECT_EQ(SetWindowIcon(101), 0);
    EXPECT_EQ(SetWindowTitle("ヌベラ試験"), 0);
  }
  static void TearDownTestSuite() { PlatformEnd(); }

  // Settles the window and empties the queue: the next frame starts from nothing pressed.
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      ProcessMessage();
      SDL_Delay(30);
    }
  }
};

struct KeyCase {
  SDL_Scancode sdl;
  int key;
};

TEST_F(SdlWindow, KeyEventsReachReadKeyboardByPlatformNumber) {
  const KeyCase cases[] = {{SDL_SCANCODE_Z, Key::kZ},         {SDL_SCANCODE_UP, Key::kUp},
                           {SDL_SCANCODE_RCTRL, Key::kRightCtrl}, {SDL_SCANCODE_KP_ENTER, 156},
                           {SDL_SCANCODE_LSHIFT, Key::kLeftShift}, {SDL_SCANCODE_F3, Key::kF3}};
  for (const KeyCase& c : cases) {
    PushKey(c.sdl, true);
    ASSERT_EQ(ProcessMessage(), 0);
    EXPECT_TRUE(KeyRead(c.key)) << c.key;
    EXPECT_EQ(IsKeyDown(c.key), 1) << c.key;
    ProcessMessage();
    EXPECT_TRUE(KeyRead(c.key)) << "held keys stay down " << c.key;
    PushKey(c.sdl, false);
    ProcessMessage();
    EXPECT_FALSE(KeyRead(c.key)) << c.key;
    EXPECT_EQ(IsKeyDown(c.key), 0) << c.key;
  }
  EXPECT_EQ(IsKeyDown(0), 0);
  EXPECT_EQ(IsKeyDown(256), 0);
  EXPECT_EQ(IsKeyDown(-5), 0);
}

// Files dropped from the file manager are only reported, in the order they came, each once; a drop beyond what
// the window keeps is forgotten rather than growing anything.
TEST_F(SdlWindow, DroppedFilesAreReportedInOrderOnce) {
  char path[kDroppedPathBytes];
  while (TakeDroppedFile(path, sizeof path) != 0) {
  }
  for (int i = 0; i < kMaxDroppedFiles + 2; ++i) {
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    const std::string name = "/home/player/ダウンロード/set" + std::to_string(i) + ".set";
    e.drop.file = SDL_strdup(name.c_str());
    SDL_PushEvent(&e);
  }
  ASSERT_EQ(ProcessMessage(), 0);
  for (int i = 0; i < kMaxDroppedFiles; ++i) {
    ASSERT_EQ(TakeDroppedFile(path, sizeof path), 1) << i;
    EXPECT_EQ(std::string(path), "/home/player/ダウンロード/set" + std::to_string(i) + ".set");
  }
  EXPECT_EQ(TakeDroppedFile(path, sizeof path), 0);
  // A path longer than the caller's room is not cut into another name.
  ASSERT_TRUE(OpenFileAtStart("/a/much/longer/path/than/eight.set"));
  char small[8];
  EXPECT_EQ(TakeDroppedFile(small, sizeof small), 0);
  EXPECT_EQ(TakeDroppedFile(path, sizeof path), 0);
}

TEST_F(SdlWindow, ATapBetweenTwoFramesReadsAsDownForOneFrame) {
  PushKey(SDL_SCANCODE_X, true);
  PushKey(SDL_SCANCODE_X, false);
  ProcessMessage();
  EXPECT_TRUE(KeyRead(Key::kX));
  EXPECT_TRUE(KeyRead(Key::kX)) << "reading twice in one frame gives the same";
  ProcessMessage();
  EXPECT_FALSE(KeyRead(Key::kX));
}

TEST_F(SdlWindow, AKeyTappedAgainBetweenTwoFramesReadsAsASecondPress) {
  PushKey(SDL_SCANCODE_Z, true);
  ProcessMessage();
  ASSERT_TRUE(KeyRead(Key::kZ));
  // Up and down again (a slow frame, a quick second tap) before the next boundary: released for a frame, then
  // pressed anew, as two taps must count twice.
  PushKey(SDL_SCANCODE_Z, false);
  PushKey(SDL_SCANCODE_Z, true);
  PushKey(SDL_SCANCODE_Z, false);
  ProcessMessage();
  EXPECT_FALSE(KeyRead(Key::kZ)) << "the first press did not end";
  ProcessMessage();
  EXPECT_TRUE(KeyRead(Key::kZ)) << "the second press was lost";
  ProcessMessage();
  EXPECT_FALSE(KeyRead(Key::kZ));
  // Two taps in the pumps of two frames in a row (a quick key tool, a slow machine): the second is a press too.
  PushKey(SDL_SCANCODE_Z, true);
  PushKey(SDL_SCANCODE_Z, false);
  ProcessMessage();
  ASSERT_TRUE(KeyRead(Key::kZ));
  PushKey(SDL_SCANCODE_Z, true);
  PushKey(SDL_SCANCODE_Z, false);
  ProcessMessage();
  EXPECT_FALSE(KeyRead(Key::kZ)) << "the first tap did not end";
  ProcessMessage();
  EXPECT_TRUE(KeyRead(Key::kZ)) << "the second tap was lost";
  ProcessMessage();
  EXPECT_FALSE(KeyRead(Key::kZ));
}

TEST_F(SdlWindow, WindowShortcutsNeverReachTheProgram) {
  // Full screen as the backend made it: SDL's own, or the window moved over the screen when no window
  // manager runs (as under a bare Xvfb).
  const bool wasFullscreen = sdl_detail::State().window.fullscreen;
  PushKey(SDL_SCANCODE_LALT, true, KMOD_LALT);
  PushKey(SDL_SCANCODE_RETURN, true, KMOD_LALT);
  ProcessMessage();
  EXPECT_FALSE(KeyRead(Key::kReturn)) << "Alt+Return is the full-screen toggle";
  EXPECT_TRUE(KeyRead(Key::kLeftAlt));
  EXPECT_NE(sdl_detail::State().window.fullscreen, wasFullscreen);
  PushKey(SDL_SCANCODE_RETURN, false, KMOD_LALT);
  PushKey(SDL_SCANCODE_LALT, false);
  PushKey(SDL_SCANCODE_F11, true);
  ProcessMessage();
  EXPECT_FALSE(KeyRead(Key::kF11));
  EXPECT_EQ(sdl_detail::State().window.fullscreen, wasFullscreen);
  PushKey(SDL_SCANCODE_F11, false);
  ProcessMessage();
  // A later plain Return is the program's again.
  PushKey(SDL_SCANCODE_RETURN, true);
  ProcessMessage();
  EXPECT_TRUE(KeyRead(Key::kReturn));
  PushKey(SDL_SCANCODE_RETURN, false);
  ProcessMessage();
}

TEST_F(SdlWindow, MouseReadsInPicturePixelsAndAClickLastsAFrame) {
  const sdl_detail::View v = sdl_detail::State().window.view;
  PushMouse(SDL_MOUSEMOTION, v.offsetX + v.scale * 100 + v.scale - 1, v.offsetY + v.scale * 50);
  ProcessMessage();
  int x = -1;
  int y = -1;
  GetMousePosition(&x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);
  EXPECT_EQ(GetMouseButtons() & 1, 0);
  PushMouse(SDL_MOUSEBUTTONDOWN, v.offsetX + v.scale * 639, v.offsetY + v.scale * 479);
  PushMouse(SDL_MOUSEBUTTONUP, v.offsetX + v.scale * 639, v.offsetY + v.scale * 479);
  ProcessMessage();
  EXPECT_EQ(GetMouseButtons() & 1, 1);
  GetMousePosition(&x, &y);
  EXPECT_EQ(x, 639);
  EXPECT_EQ(y, 479);
  ProcessMessage();
  EXPECT_EQ(GetMouseButtons() & 1, 0);
}

TEST_F(SdlWindow, FlipShowsTheCanvasInTheWindowAtTheView) {
  std::uint32_t* canvas = CanvasPixels();
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) canvas[y * kScreenWidth + x] = static_cast<std::uint32_t>(x << 12 | y);
  }
  ASSERT_EQ(FlipScreen(), 0);
  SDL_Surface* surface = SDL_GetWindowSurface(sdl_detail::State().window.window);
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->format->BytesPerPixel, 4);
  const sdl_detail::View v = sdl_detail::State().window.view;
  const int points[][2] = {{0, 0}, {639, 479}, {320, 240}, {17, 401}};
  for (const auto& p : points) {
    const int wx = v.offsetX + p[0] * v.scale + v.scale - 1;
    const int wy = v.offsetY + p[1] * v.scale;
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                             static_cast<std::ptrdiff_t>(wy) * surface->pitch);
    EXPECT_EQ(row[wx] & 0xFFFFFFu, canvas[p[1] * kScreenWidth + p[0]]) << p[0] << "," << p[1];
  }
  // The shown picture is kept for the dialogs.
  EXPECT_EQ(std::memcmp(sdl_detail::State().picture.shown, canvas, sizeof sdl_detail::State().picture.shown), 0);
}

TEST_F(SdlWindow, FlipIsNeverFasterThanSixtyFrames) {
  FlipScreen();
  const int start = GetTickMs();
  for (int i = 0; i < 30; ++i) FlipScreen();
  // 30 frames at 60 a second take half a second; a frame may be late (by up to 2 ms, timer jitter, shown at
  // once), never early, and late frames never come in a burst.
  EXPECT_GE(GetTickMs() - start, 30 * 1000 / 60 - 2 - 2);
}

TEST_F(SdlWindow, MessageBoxClosesOnReturnAndKeysPressedInItDoNotLeak) {
  std::uint32_t* canvas = CanvasPixels();
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) canvas[i] = 0x123456;
  AnswerLater({Step('K', SDL_SCANCODE_Z), Step('D', SDL_SCANCODE_X), Step('K', SDL_SCANCODE_RETURN)});
  EXPECT_EQ(ShowMessageBox("エラー", "データが開けません。", MessageIcon::kError), 0);
  // The program's half-drawn canvas comes back untouched.
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) ASSERT_EQ(canvas[i], 0x123456u) << i;
  ProcessMessage();
  EXPECT_FALSE(KeyRead(Key::kZ)) << "pressed and released inside the box";
  EXPECT_FALSE(KeyRead(Key::kReturn)) << "the box closed when Return came back up";
  EXPECT_TRUE(KeyRead(Key::kX)) << "still held: the keyboard state says so";
  PushKey(SDL_SCANCODE_X, false);
  ProcessMessage();
  EXPECT_FALSE(KeyRead(Key::kX));
}

TEST_F(SdlWindow, MessageBoxWaitsForItsKeyToComeBackUp) {
  AnswerLater({Step('D', SDL_SCANCODE_SPACE)});
  SDL_AddTimer(300, [](Uint32, void*) -> Uint32 {
    PushKey(SDL_SCANCODE_SPACE, false);
    return 0;
  }, nullptr);
  const int start = GetTickMs();
  ShowMessageBox("エラー", "x", MessageIcon::kError);
  EXPECT_GE(GetTickMs() - start, 290) << "closed while Space was still down";
  ProcessMessage();
  EXPECT_FALSE(KeyRead(Key::kSpace));
}

TEST_F(SdlWindow, MessageBoxIgnoresOtherKeysAndClosesOnSpace) {
  AnswerLater({Step('K', SDL_SCANCODE_A), Step('K', SDL_SCANCODE_ESCAPE), Step('K', SDL_SCANCODE_SPACE)});
  const int start = GetTickMs();
  EXPECT_EQ(ShowMessageBox("セーブ", "正常にセーブされました。", MessageIcon::kInformation), 0);
  EXPECT_GE(GetTickMs() - start, 70) << "closed before the answer came";
  ProcessMessage();
  EXPECT_FALSE(KeyRead(Key::kEscape));
}

TEST_F(SdlWindow, MessageBoxDoesNotTakeAPressMadeBeforeItOpened) {
  PushKey(SDL_SCANCODE_RETURN, true);  // queued for the frame, not an answer to the box
  AnswerLater({Step('U', SDL_SCANCODE_RETURN), Step('K', SDL_SCANCODE_SPACE)});
  const int start = GetTickMs();
  ShowMessageBox("エラー", "x", MessageIcon::kError);
  EXPECT_GE(GetTickMs() - start, 70);
}

struct InputCase {
  const char* name;
  std::vector<std::string> steps;
  int maxBytes;
  int cancelable;
  int result;
  const char* buffer;
};

TEST_F(SdlWindow, InputTextEditsConfirmsAndCancels) {
  const std::string enter = Step('K', SDL_SCANCODE_RETURN);
  const std::string escape = Step('K', SDL_SCANCODE_ESCAPE);
  const std::string backspace = Step('K', SDL_SCANCODE_BACKSPACE);
  const InputCase cases[] = {
      {"typing and backspace", {"T:stage1", backspace, "T:あい", enter}, 40, 1, 1, "stageあい"},
      {"Shift-JIS byte limit", {"T:あいう", enter}, 4, 1, 1, "あい"},
      {"empty confirm", {enter}, 40, 1, 1, ""},
      {"cancel keeps the buffer", {"T:abc", escape}, 40, 1, 0, "before"},
      {"no cancel when not cancelable", {escape, "T:a", enter}, 40, 0, 1, "a"},
      {"composition keeps its keys", {"E:かな", enter, backspace, "T:仮名", enter}, 40, 1, 1, "仮名"},
      {"refused characters", {"T:a😀b", enter}, 40, 1, 1, "ab"},
      {"backspace on empty", {backspace, "T:x", enter}, 40, 1, 1, "x"},
      {"Alt+Return is the window's", {"T:y", "A:", "T:z", enter}, 40, 1, 1, "yz"},
  };
  for (const InputCase& c : cases) {
    char buffer[kInputTextBufferSize] = "before";
    AnswerLater(c.steps);
    EXPECT_EQ(InputText(110, 305, c.maxBytes, buffer, sizeof buffer, c.cancelable), c.result) << c.name;
    EXPECT_STREQ(buffer, c.buffer) << c.name;
    EXPECT_FALSE(SDL_IsTextInputActive()) << c.name << ": text input must be off outside the line input";
    ProcessMessage();
    EXPECT_FALSE(KeyRead(Key::kReturn)) << c.name;
    EXPECT_FALSE(KeyRead(Key::kEscape)) << c.name;
  }
}

TEST_F(SdlWindow, InputTextNeverWritesBeyondASmallBuffer) {
  char buffer[8] = "1234567";
  AnswerLater({"T:あいうえお", "K:40"});
  EXPECT_EQ(InputText(0, 0, 40, buffer, sizeof buffer, 1), 1);
  EXPECT_STREQ(buffer, "あい");
}

TEST_F(SdlWindow, SoundCopiesOverlapAndModeZeroWaitsForTheEnd) {
  ASSERT_TRUE(sdl_detail::State().sound.audioOpen) << "SDL_AUDIODRIVER=dummy must give a device";
  WriteWav("beep.wav", 400);
  const int handle = LoadSound("beep.wav", 3, -1);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(LoadSound("missing.wav", 3, -1), kInvalidHandle);
  EXPECT_EQ(PlaySound(kInvalidHandle, 1, 1), -1);
  EXPECT_EQ(PlaySound(handle + 100, 1, 1), -1);

  const int start = GetTickMs();
  EXPECT_EQ(PlaySound(handle, 0, 1), 0);
  EXPECT_GE(GetTickMs() - start, 350) << "mode 0 returns when the sound has ended";
  EXPECT_EQ(Mix_Playing(-1), 0);

  for (int i = 0; i < 3; ++i) EXPECT_EQ(PlaySound(handle, 1, 1), 0);
  EXPECT_EQ(Mix_Playing(-1), 3) << "three copies sound at once";
  EXPECT_EQ(PlaySound(handle, 1, 1), 0);
  EXPECT_EQ(Mix_Playing(-1), 3) << "a fourth restarts the oldest, no more";
  EXPECT_EQ(StopSound(handle), 0);
  EXPECT_EQ(Mix_Playing(-1), 0);

  EXPECT_EQ(PlaySound(handle, 1, 1), 0);
  EXPECT_EQ(PlaySound(handle, 1, 0), 0);
  EXPECT_EQ(Mix_Playing(-1), 1) << "without fromStart a sounding copy just goes on";
  StopSound(handle);
}

TEST_F(SdlWindow, MusicLoopsStopsAndPlaysFilesToTheirEnd) {
  ASSERT_TRUE(sdl_detail::State().sound.audioOpen);
  if (!sdl_detail::State().sound.musicAvailable) GTEST_SKIP() << "no General MIDI soundfont installed";
  WriteMidi("tune.mid", 600);
  const int handle = LoadMusic("tune.mid");
  ASSERT_GE(handle, 0) << Mix_GetError();
  EXPECT_EQ(LoadMusic("missing.mid"), kInvalidHandle);
  EXPECT_EQ(PlayMusic(handle, 3), 0);
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  EXPECT_EQ(StopMusic(handle), 0);
  EXPECT_EQ(Mix_PlayingMusic(), 0);

  EXPECT_EQ(PlayMusicFile("missing.mid", 0), -1);
  const int start = GetTickMs();
  EXPECT_EQ(PlayMusicFile("tune.mid", 0), 0);
  EXPECT_GE(GetTickMs() - start, 500) << "mode 0 waits for the end of the piece";
  EXPECT_EQ(Mix_PlayingMusic(), 0);
}

// A looped piece is started again from the frame loop, not by the mixer's audio thread; tunes the
// synthesizer could spin on never reach it.
TEST_F(SdlWindow, LoopedMusicRestartsFromTheLoopAndBrokenTunesAreRefused) {
  ASSERT_TRUE(sdl_detail::State().sound.audioOpen);
  if (!sdl_detail::State().sound.musicAvailable) GTEST_SKIP() << "no General MIDI soundfont installed";
  WriteMidi("short.mid", 200);
  const int handle = LoadMusic("short.mid");
  ASSERT_GE(handle, 0);
  ASSERT_EQ(PlayMusic(handle, 3), 0);
  const int start = GetTickMs();
  while (GetTickMs() - start < 900) {
    ProcessMessage();
    SDL_Delay(5);
  }
  EXPECT_EQ(Mix_PlayingMusic(), 1) << "a 200 ms piece still plays after 900 ms";
  EXPECT_EQ(StopMusic(handle), 0);
  for (int i = 0; i < 5; ++i) ProcessMessage();
  EXPECT_EQ(Mix_PlayingMusic(), 0) << "stopped stays stopped";

  const std::uint8_t noNotes[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
                                  'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0xFF, 0x2F, 0x00};
  std::FILE* f = std::fopen("empty.mid", "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(noNotes, 1, sizeof noNotes, f);
  std::fclose(f);
  EXPECT_EQ(LoadMusic("empty.mid"), kInvalidHandle);
  const int before = GetTickMs();
  EXPECT_EQ(PlayMusicFile("empty.mid", 0), -1);
  // Refused before anything plays: a wait for the piece's end would never return, so a generous bound
  // tells a refusal from a hang on a machine however loaded.
  EXPECT_LT(GetTickMs() - before, 5000) << "refused at once";
  EXPECT_EQ(Mix_PlayingMusic(), 0);
}

TEST_F(SdlWindow, RandomStaysInRange) {
  int seen[4] = {};
  for (int i = 0; i < 4000; ++i) {
    const int r = GetRandom(3);
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 3);
    ++seen[r];
  }
  for (int v : seen) EXPECT_GT(v, 0);
  EXPECT_EQ(GetRandom(0), 0);
}

void PushWindowEvent(SDL_WindowEventID id) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = static_cast<Uint8>(id);
  e.window.windowID = SDL_GetWindowID(sdl_detail::State().window.window);
  SDL_PushEvent(&e);
}

// HoldTime stops the clock the programs read and pauses the sounds; letting go, both go on where they were.
TEST_F(SdlWindow, HeldTimeStandsStillAndPausesSound) {
  ASSERT_TRUE(sdl_detail::State().sound.audioOpen);
  WriteWav("long.wav", 2000);
  const int handle = LoadSound("long.wav", 3, -1);
  ASSERT_GE(handle, 0);
  ASSERT_EQ(PlaySound(handle, 1, 1), 0);
  HoldTime(1);
  const int held = GetTickMs();
  SDL_Delay(300);
  EXPECT_EQ(GetTickMs(), held);
  EXPECT_EQ(Mix_Paused(-1), Mix_Playing(-1)) << "every sounding copy is paused";
  EXPECT_GE(Mix_Paused(-1), 1);
  HoldTime(0);
  const Uint32 released = SDL_GetTicks();
  SDL_Delay(100);
  const int after = GetTickMs() - held;
  EXPECT_GE(after, 90);
  // Measured against the real time since the release, so a loaded machine's late wake-ups cannot fail it.
  EXPECT_LE(after, static_cast<int>(SDL_GetTicks() - released) + 10) << "the 300 ms held are not counted";
  EXPECT_EQ(Mix_Paused(-1), 0);
  StopSound(handle);
}

// The window losing the focus: the program may show one more frame, then ProcessMessage waits (without the
// clock moving) until the window is back.
TEST_F(SdlWindow, AwayWindowHoldsTheLoopUntilItIsBack) {
  ASSERT_EQ(IsWindowActive(), 1);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  ASSERT_EQ(ProcessMessage(), 0) << "the frame that shows the standing-still picture";
  EXPECT_EQ(IsWindowActive(), 0);
  const int held = GetTickMs();
  const Uint32 heldReal = SDL_GetTicks();
  DrawStandingStill(1);
  FlipScreen();
  SDL_AddTimer(400, [](Uint32, void*) -> Uint32 {
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    return 0;
  }, nullptr);
  const Uint32 start = SDL_GetTicks();
  ASSERT_EQ(ProcessMessage(), 0);
  EXPECT_GE(SDL_GetTicks() - start, 390u) << "ProcessMessage returned while the window was away";
  EXPECT_EQ(IsWindowActive(), 1);
  // At least 390 ms of the real time since `held` were away; the clock counts none of them.
  EXPECT_LE(GetTickMs() - held, static_cast<int>(SDL_GetTicks() - heldReal) - 390 + 10)
      << "the clock stood still while away";
  // Minimised counts as away too. (An event pushed after a wait may reach the frame after the next: SDL's
  // poll ends at the mark the wait left in its queue.)
  PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  ProcessMessage();
  ProcessMessage();
  EXPECT_EQ(IsWindowActive(), 0);
  PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
  ProcessMessage();
  ProcessMessage();
  EXPECT_EQ(IsWindowActive(), 1);
}

// The player's level scales the mixer's own levels (the headroom the sounds were made for); mute silences both.
TEST_F(SdlWindow, SoundLevelScalesTheMixer) {
  ASSERT_TRUE(sdl_detail::State().sound.audioOpen);
  const int fullSounds = Mix_MasterVolume(-1);
  const int fullMusic = Mix_VolumeMusic(-1);
  ASSERT_GT(fullSounds, 0);
  SetSoundLevel(50, 0);
  EXPECT_EQ(Mix_MasterVolume(-1), fullSounds / 2);
  EXPECT_EQ(Mix_VolumeMusic(-1), fullMusic / 2);
  SetSoundLevel(50, 1);
  EXPECT_EQ(Mix_MasterVolume(-1), 0);
  EXPECT_EQ(Mix_VolumeMusic(-1), 0);
  SetSoundLevel(400, 0);
  int volume = 0, muted = 1;
  GetSoundLevel(&volume, &muted);
  EXPECT_EQ(volume, kVolumeMax);
  EXPECT_EQ(muted, 0);
  EXPECT_EQ(Mix_MasterVolume(-1), fullSounds);
}

// ---- Question box, the stage list beside the line input, the right button, a declined close ---------------

// Picture pixels to window pixels at the current view (the middle of the picture pixel).
void PictureToWindow(int px, int py, int* wx, int* wy) {
  const sdl_detail::View v = sdl_detail::State().window.view;
  *wx = v.offsetX + px * v.scale + v.scale / 2;
  *wy = v.offsetY + py * v.scale + v.scale / 2;
}

void PushButton(Uint8 button, bool down, int px, int py) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  PictureToWindow(px, py, &e.button.x, &e.button.y);
  SDL_PushEvent(&e);
}

// A one-line question's buttons sit on the row y = 274; the middle one, いいえ, is centred at x = 320.
constexpr int kQuestionButtonY = 274;

struct Clicks {
  int downX, upX;
};
Clicks g_clicks;

Uint32 PushClicks(Uint32, void*) {
  PushButton(SDL_BUTTON_LEFT, true, g_clicks.downX, kQuestionButtonY);
  PushButton(SDL_BUTTON_LEFT, false, g_clicks.upX, kQuestionButtonY);
  if (g_clicks.downX != g_clicks.upX) {
    PushKey(SDL_SCANCODE_ESCAPE, true);
    PushKey(SDL_SCANCODE_ESCAPE, false);
  }
  return 0;
}

struct QuestionCase {
  const char* name;
  std::vector<std::string> steps;
  QuestionAnswer answer;
};

TEST_F(SdlWindow, QuestionIsAnsweredByKeysThatActWhenTheyComeBackUp) {
  const std::string right = Step('K', SDL_SCANCODE_RIGHT);
  const std::string left = Step('K', SDL_SCANCODE_LEFT);
  const std::string enter = Step('K', SDL_SCANCODE_RETURN);
  const QuestionCase cases[] = {
      {"Return takes はい, in focus at first", {enter}, QuestionAnswer::kYes},
      {"Right then Return", {right, enter}, QuestionAnswer::kNo},
      {"Right twice then Space", {right, right, Step('K', SDL_SCANCODE_SPACE)}, QuestionAnswer::kCancel},
      {"Left goes round to キャンセル", {left, enter}, QuestionAnswer::kCancel},
      {"Tab moves on", {Step('K', SDL_SCANCODE_TAB), enter}, QuestionAnswer::kNo},
      {"Escape is キャンセル", {Step('K', SDL_SCANCODE_Z), Step('K', SDL_SCANCODE_ESCAPE)}, QuestionAnswer::kCancel},
      {"an Escape held from before does not answer", {Step('U', SDL_SCANCODE_ESCAPE), enter}, QuestionAnswer::kYes},
  };
  for (const QuestionCase& c : cases) {
    std::uint32_t* canvas = CanvasPixels();
    for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) canvas[i] = 0x123456;
    AnswerLater(c.steps);
    EXPECT_EQ(AskQuestion("終了", "変更を保存しますか？"), c.answer) << c.name;
    EXPECT_EQ(canvas[kScreenWidth * 240 + 320], 0x123456u) << c.name << ": the canvas comes back";
    ProcessMessage();
    EXPECT_FALSE(KeyRead(Key::kReturn)) << c.name;
    EXPECT_FALSE(KeyRead(Key::kEscape)) << c.name;
  }
}

TEST_F(SdlWindow, QuestionButtonsAnswerWhenReleasedOverThemselves) {
  g_clicks = {320, 320};
  SDL_AddTimer(80, PushClicks, nullptr);
  EXPECT_EQ(AskQuestion("新規", "変更を保存しますか？"), QuestionAnswer::kNo);
  // Pressed on いいえ, released beside it: nothing; the Escape pushed after it answers.
  g_clicks = {320, 100};
  SDL_AddTimer(80, PushClicks, nullptr);
  EXPECT_EQ(AskQuestion("新規", "変更を保存しますか？"), QuestionAnswer::kCancel);
  ProcessMessage();
  EXPECT_EQ(GetMouseButtons() & 1, 0) << "the click stayed inside the box";
}

constexpr int kListX = 100, kListY = 40, kListRowsTop = kListY + 22, kListRowHeight = 42;
const char* const kListNames[] = {"newest", "second", "third"};
InputListEntry g_listEntries[3];

InputList ThreeStages() {
  for (int i = 0; i < 3; ++i) g_listEntries[i] = InputListEntry{kListNames[i], "2026/12/15 10:00", nullptr};
  return InputList{g_listEntries, 3, kListX, kListY, 380, 240, "ステージ一覧", "ステージがありません"};
}

std::string g_rowClick;  // "DU": a press and a release on the second row, and so on

Uint32 PushRowClicks(Uint32, void*) {
  for (char c : g_rowClick) PushButton(SDL_BUTTON_LEFT, c == 'D', kListX + 200, kListRowsTop + kListRowHeight + 10);
  return 0;
}

TEST_F(SdlWindow, TheListBesideTheLineInputIsChosenFromByKeysOrMouse) {
  const InputList list = ThreeStages();
  const std::string down = Step('K', SDL_SCANCODE_DOWN);
  const std::string up = Step('K', SDL_SCANCODE_UP);
  const std::string enter = Step('K', SDL_SCANCODE_RETURN);
  const InputCase cases[] = {
      {"Down twice and Return take the second", {down, down, enter}, 40, 1, 1, "second"},
      {"Up from none takes the last", {up, enter}, 40, 1, 1, "third"},
      {"typing filters, Down takes the first left", {"T:ir", down, enter}, 40, 1, 1, "third"},
      {"typing after a highlight confirms the text", {down, "T:new", enter}, 40, 1, 1, "new"},
      {"a name nothing matches", {"T:zz", down, enter}, 40, 1, 1, "zz"},
      {"a listed name longer than the limit is not taken", {down, enter}, 4, 1, 1, ""},
      {"Escape cancels", {down, Step('K', SDL_SCANCODE_ESCAPE)}, 40, 1, 0, "before"},
  };
  for (const InputCase& c : cases) {
    char buffer[kInputTextBufferSize] = "before";
    AnswerLater(c.steps);
    EXPECT_EQ(InputText(35, 456, c.maxBytes, buffer, sizeof buffer, c.cancelable, &list), c.result) << c.name;
    EXPECT_STREQ(buffer, c.buffer) << c.name;
    ProcessMessage();
  }
  // A click highlights a row; a second click on it takes it.
  char buffer[kInputTextBufferSize] = "";
  g_rowClick = "DUDU";
  SDL_AddTimer(80, PushRowClicks, nullptr);
  EXPECT_EQ(InputText(35, 456, 40, buffer, sizeof buffer, 1, &list), 1);
  EXPECT_STREQ(buffer, "second");
  ProcessMessage();
  EXPECT_EQ(GetMouseButtons() & 1, 0) << "the release that took the row stayed in the input";
}

TEST_F(SdlWindow, AConfirmedInputLeavesItsListOnTheCanvas) {
  const InputList list = ThreeStages();
  std::uint32_t* canvas = CanvasPixels();
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) canvas[i] = 0x123456;
  FlipScreen();
  char buffer[kInputTextBufferSize] = "";
  AnswerLater({Step('K', SDL_SCANCODE_DOWN), Step('K', SDL_SCANCODE_DOWN), Step('K', SDL_SCANCODE_RETURN)});
  ASSERT_EQ(InputText(35, 456, 40, buffer, sizeof buffer, 1, &list), 1);
  // The list filtered by "second": its one row highlighted, the rest of the panel bare, the picture around it kept.
  EXPECT_EQ(canvas[(kListRowsTop + 2) * kScreenWidth + kListX + 370], 0x3D64BEu);
  EXPECT_EQ(canvas[(kListRowsTop + kListRowHeight + 2) * kScreenWidth + kListX + 370], 0x1C2333u);
  EXPECT_EQ(canvas[10 * kScreenWidth + 10], 0x123456u);
}

TEST_F(SdlWindow, TheRightButtonIsBitOne) {
  PushButton(SDL_BUTTON_RIGHT, true, 10, 10);
  ProcessMessage();
  EXPECT_EQ(GetMouseButtons(), 2);
  PushButton(SDL_BUTTON_LEFT, true, 10, 10);
  ProcessMessage();
  EXPECT_EQ(GetMouseButtons(), 3);
  PushButton(SDL_BUTTON_RIGHT, false, 10, 10);
  PushButton(SDL_BUTTON_LEFT, false, 10, 10);
  ProcessMessage();
  EXPECT_EQ(GetMouseButtons(), 0);
  PushButton(SDL_BUTTON_RIGHT, true, 10, 10);
  PushButton(SDL_BUTTON_RIGHT, false, 10, 10);
  ProcessMessage();
  EXPECT_EQ(GetMouseButtons(), 2) << "a click between two frames lasts a frame";
  ProcessMessage();
  EXPECT_EQ(GetMouseButtons(), 0);
}

// A close the program declines: the loop goes on, and dialogs work again.
TEST_F(SdlWindow, AWindowKeptOpenAfterACloseGoesOn) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  EXPECT_NE(ProcessMessage(), 0);
  EXPECT_TRUE(KeepWindowOpen());
  EXPECT_EQ(ProcessMessage(), 0);
  AnswerLater({Step('K', SDL_SCANCODE_RIGHT), Step('K', SDL_SCANCODE_RETURN)});
  EXPECT_EQ(AskQuestion("終了", "変更を保存しますか？"), QuestionAnswer::kNo);
  AnswerLater({"Q:"});
  EXPECT_EQ(AskQuestion("終了", "変更を保存しますか？"), QuestionAnswer::kCancel) << "closed meanwhile";
  EXPECT_TRUE(KeepWindowOpen());
  EXPECT_EQ(ProcessMessage(), 0);
}

// Last: a closed window stays closed for the rest of the run.
TEST_F(SdlWindow, ZzClosedWindowCancelsWaitsAndEndsTheLoop) {
  char buffer[kInputTextBufferSize] = "kept";
  AnswerLater({"T:abc", "Q:"});
  EXPECT_EQ(InputText(10, 10, 40, buffer, sizeof buffer, 0), 0);
  EXPECT_STREQ(buffer, "kept");
  EXPECT_NE(ProcessMessage(), 0);
  EXPECT_NE(ProcessMessage(), 0) << "and keeps saying so";
  EXPECT_NE(ProcessMessageInWait(), 0);
  EXPECT_EQ(ShowMessageBox("エラー", "x", MessageIcon::kError), 0) << "returns at once";
  EXPECT_EQ(InputText(10, 10, 40, buffer, sizeof buffer, 1), 0);
  const int handle = LoadSound("beep.wav", 3, -1);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(PlaySound(handle, 0, 1), 0);
  EXPECT_EQ(Mix_Playing(-1), 1) << "no wait for a sound once the window is closed: it still sounds";
}

}  // namespace
