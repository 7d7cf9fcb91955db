// A run on the headless backend: frame counting, input timing, clock, random queue, dialogs, event log,
// screenshots and the ways a run ends.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "ui/dialog.h"
#include "platform/shared/shared.h"
#include "tests/headless/test_files.h"

namespace {

// Whole runs of the headless backend are checked here, most of them driven by a script that
// RunTest writes and loads. ProcessMessage starts a frame, or ends the run when the script closes
// it; at that point the finished frame's dumps and shots are written, so the loops count passes in
// g_passes and the dump writer records that count beside the backend's frame number. Runs that end
// the process are executed by EXPECT_EXIT in a child, and the parent reads the files it left.
// Backend state is global, hence the resets around and sometimes within tests.
int g_passes = 0;  // frame-loop passes run so far, for the dump writer

// Writes the backend's frame number next to the test's own count; they agree only if the dump came
// after that frame's pass and before the next.
void WritePassDump(std::FILE* out, int frame) { std::fprintf(out, "{\"frame\":%d,\"passes\":%d}\n", frame, g_passes); }

// Gives each test a reset backend, a zero pass count and the test folder, and removes the dump
// writer afterwards so that it does not outlive the test.
class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessReset();
    HeadlessSetDumpWriter(WritePassDump);
    g_passes = 0;
    folder_ = TestFolder();
  }
  void TearDown() override {
    HeadlessSetDumpWriter(nullptr);
    HeadlessReset();
  }
  // Loads a script whose "{d}" stand for the test folder.
  void Load(std::string text) {
    // Replaces one "{d}" at a time until none is left, so a script may name several files.
    for (std::size_t at = text.find("{d}"); at != std::string::npos; at = text.find("{d}"))
      text.replace(at, 3, folder_);
    const std::string path = folder_ + "/script.txt";
    WriteTextFile(path, text);
    char error[512];
    // A failed ASSERT returns from Load, not from the calling test, which carries on with the
    // failure recorded.
    ASSERT_TRUE(HeadlessLoadScript(path.c_str(), error, static_cast<int>(sizeof error))) << error;
  }
  // Text that is not JSON makes parse throw, which gtest reports as a failure of the test.
  nlohmann::json Json(const std::string& name) { return nlohmann::json::parse(ReadTextFile(folder_ + "/" + name)); }
  std::string folder_;
};

// The smallest frame loop: what the game and the editor do around their work.
int RunLoop() {
  while (ProcessMessage() == 0) {
    ++g_passes;
    FlipScreen();
  }
  // The count since SetUp, not since this call, because g_passes is never cleared here.
  return g_passes;
}

// The loop without drawing, for runs of many frames.
int RunBareLoop() {
  while (ProcessMessage() == 0) ++g_passes;
  // Reached only when ProcessMessage reports a close. At the frame cap the process exits inside
  // the loop.
  return g_passes;
}

// A dump for frame 0 comes before any pass, and a dump for frame 3 holds passes 3. Two dumps may
// share a frame, and the closing frame still gets its own.
TEST_F(RunTest, CloseEndsTheLoopAfterItsFrameAndDumpsFollowTheirFrame) {
  Load("dump 0 {d}/d0.json\ndump 3 {d}/d3.json\ndump 3 {d}/d3b.json\ndump 5 {d}/d5.json\nclose 5\n");
  EXPECT_EQ(RunLoop(), 5);
  EXPECT_EQ(Json("d0.json"), (nlohmann::json{{"frame", 0}, {"passes", 0}}));
  EXPECT_EQ(Json("d3.json"), (nlohmann::json{{"frame", 3}, {"passes", 3}}));
  EXPECT_EQ(Json("d3b.json"), Json("d3.json"));
  EXPECT_EQ(Json("d5.json"), (nlohmann::json{{"frame", 5}, {"passes", 5}}));
  EXPECT_NE(ProcessMessage(), 0) << "a closed window stays closed";
}

// The very first ProcessMessage reports the close, so no pass runs, yet the dump for frame 0 is
// still written.
TEST_F(RunTest, CloseZeroEndsBeforeTheFirstFrame) {
  Load("dump 0 {d}/d0.json\nclose 0\n");
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_EQ(Json("d0.json")["passes"], 0);
}

// A box shown before the first ProcessMessage belongs to frame 0. The exit event carries frame 3,
// the last one run, not a fourth that never started.
TEST_F(RunTest, EventsCarryTheFrameBeingRun) {
  Load("events {d}/e.jsonl\nclose 3\n");
  ShowMessageBox("a", "start-up", MessageIcon::kInformation);
  while (ProcessMessage() == 0) {
    ++g_passes;
    if (g_passes == 2) ShowMessageBox("a", "second", MessageIcon::kInformation);
    FlipScreen();
  }
  HeadlessFinish(0);
  const std::vector<std::string> lines = ReadLines(folder_ + "/e.jsonl");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(nlohmann::json::parse(lines[0])["frame"], 0);
  EXPECT_EQ(nlohmann::json::parse(lines[1])["frame"], 2);
  EXPECT_EQ(lines[2], R"({"frame":3,"type":"exit","code":0})");
}

TEST_F(RunTest, WithoutCloseTheRunStopsAfterTheFrameCap) {
  Load("events {d}/e.jsonl\ndump 100000 {d}/last.json\n");
  // The loop runs in a child process, so the parent's g_passes stays untouched; the results are
  // read from the files. The child must end with code 3 and name the cap on stderr.
  EXPECT_EXIT(RunBareLoop(), ::testing::ExitedWithCode(3), "100000");
  // The outputs due at the last frame are still written before the process exits.
  EXPECT_EQ(Json("last.json")["passes"], 100000);
  const std::vector<std::string> lines = ReadLines(folder_ + "/e.jsonl");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), R"({"frame":100000,"type":"exit","code":3})");
}

// A close past the cap does not lift it: the run ends at the cap as without one.
TEST_F(RunTest, CloseBeyondTheCapDoesNotLiftIt) {
  Load("events {d}/e.jsonl\nclose 100002\n");
  EXPECT_EXIT(RunBareLoop(), ::testing::ExitedWithCode(3), "after frame 100000");
}

TEST_F(RunTest, InputLinesTakeEffectFromTheirFrame) {
  // The at lines are deliberately out of order, frame 5 before frame 4: the frame number decides,
  // not the place in the script.
  Load("at 3\nkey Z down\nmouse 5 6\nbutton down\nat 5\nkey Z up\nbutton up\nat 4\nkey X down\nclose 6\n");
  std::vector<int> z, x, button, mouseX;
  while (ProcessMessage() == 0) {
    // Z is read through IsKeyDown and X through ReadKeyboard, so both ways of asking are covered.
    z.push_back(IsKeyDown(Key::kZ));
    std::uint8_t keys[256];
    ReadKeyboard(keys);
    x.push_back(keys[Key::kX]);
    button.push_back(GetMouseButtons());
    int mx = -1, my = -1;
    GetMousePosition(&mx, &my);
    mouseX.push_back(mx);
    FlipScreen();
  }
  // Index 0 is frame 1. Z goes down in frame 3 and is already up in frame 5, the frame that names
  // its release.
  EXPECT_EQ(z, (std::vector<int>{0, 0, 1, 1, 0, 0}));
  EXPECT_EQ(x, (std::vector<int>{0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(button, (std::vector<int>{0, 0, 1, 1, 0, 0}));
  EXPECT_EQ(mouseX, (std::vector<int>{0, 0, 5, 5, 5, 5}));
}

// Lines for frame 0 are in effect as soon as the script is loaded, without any ProcessMessage. Key
// codes outside 0 to 255 read as not pressed.
TEST_F(RunTest, InputAtFrameZeroHoldsDuringStartUp) {
  Load("at 0\nkey ESCAPE down\n");
  EXPECT_EQ(IsKeyDown(Key::kEscape), 1);
  EXPECT_EQ(IsKeyDown(-1), 0);
  EXPECT_EQ(IsKeyDown(256), 0);
}

// The time is worked out from the number of flips, not by adding 16 each time: six flips give 1000
// + 6 * 1000 / 60 = 1100, where adding 16s would give 1096.
TEST_F(RunTest, ClockMovesASixtiethOfASecondPerFlipRoundedDown) {
  Load("clock 1000\n");
  EXPECT_EQ(GetTickMs(), 1000);
  const int expected[] = {1016, 1033, 1050, 1066, 1083, 1100};
  for (int want : expected) {
    FlipScreen();
    EXPECT_EQ(GetTickMs(), want);
  }
  // Each wait call adds one millisecond on top, so seven of them lead from 1100 to 1107.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(ProcessMessageInWait(), 0);
  EXPECT_EQ(GetTickMs(), 1107);
}

// A recorded session's clock: a frame's ticks values in order (several lines of one frame read as one), then
// its last one again; frames without a line follow the formula, which the ticks never move.
TEST_F(RunTest, TicksLinesGiveAFramesClockReadsInOrderThenTheLastOne) {
  // Frame 2 has two lines, read as 70, 4294967295, 71. The middle value comes back as -1, the same
  // 32 bits in a signed int.
  Load("clock 1000\nticks 2 70 4294967295\nticks 0 5 6\nticks 2 71\nticks 4 9\n");
  // Two values and three reads: the last value repeats.
  const int frame0[] = {5, 6, 6};
  for (int want : frame0) EXPECT_EQ(GetTickMs(), want);
  ASSERT_EQ(ProcessMessage(), 0);  // frame 1
  FlipScreen();
  EXPECT_EQ(GetTickMs(), 1016);
  ASSERT_EQ(ProcessMessage(), 0);  // frame 2
  const int frame2[] = {70, -1, 71, 71};
  for (int want : frame2) EXPECT_EQ(GetTickMs(), want);
  ASSERT_EQ(ProcessMessage(), 0);  // frame 3
  ProcessMessageInWait();
  ProcessMessageInWait();
  // One flip and two waits so far: 1000 + 16 + 2. Starting frames with ProcessMessage moves
  // nothing.
  EXPECT_EQ(GetTickMs(), 1018);
  ASSERT_EQ(ProcessMessage(), 0);  // frame 4
  EXPECT_EQ(GetTickMs(), 9);
  ASSERT_EQ(ProcessMessage(), 0);  // frame 5
  // Still 1018, so the 9 given for frame 4 replaced that frame's reads without setting the clock.
  EXPECT_EQ(GetTickMs(), 1018);
}

TEST_F(RunTest, ClockWrapsLikeAThirtyTwoBitCounter) {
  Load("clock 4294967295\n");
  // The largest 32-bit value is -1 when read as signed; one flip adds 16 and wraps to 15.
  EXPECT_EQ(GetTickMs(), -1);
  FlipScreen();
  EXPECT_EQ(GetTickMs(), 15);
}

// The flip before HeadlessSetClock must not count. Afterwards one flip gives -34 and one wait -33;
// counting the earlier flip too would give -16.
TEST_F(RunTest, SetClockRestartsTheCountFromTheGivenValue) {
  FlipScreen();
  HeadlessSetClock(-50);
  EXPECT_EQ(GetTickMs(), -50);
  FlipScreen();
  ProcessMessageInWait();
  EXPECT_EQ(GetTickMs(), -33);
}

TEST_F(RunTest, RandQueueIsTakenInScriptOrderBeforeTheGenerator) {
  // The second rand line stands after "at 9" but is available at once: random values form one
  // queue and are not tied to frames.
  Load("rand 2 7\nat 9\nrand 1\n");
  EXPECT_EQ(HeadlessQueuedRandomCount(), 3);
  EXPECT_EQ(GetRandom(10), 2);
  // The limit itself is a possible result: GetRandom(7) may return 7, and GetRandom(3) draws from
  // 0 to 3.
  EXPECT_EQ(GetRandom(7), 7);
  EXPECT_EQ(GetRandom(1), 1);
  EXPECT_EQ(HeadlessQueuedRandomCount(), 0);
  for (int i = 0; i < 1000; ++i) {
    const int v = GetRandom(3);
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 3);
  }
}

TEST_F(RunTest, GeneratorFollowsTheSeed) {
  // Starts over from a reset for each script, so the drawn values depend on the script alone.
  auto draws = [this](const char* script) {
    HeadlessReset();
    Load(script);
    EXPECT_EQ(PlatformInit(), 0);
    std::vector<int> v;
    for (int i = 0; i < 20; ++i) v.push_back(GetRandom(1000000));
    PlatformEnd();
    return v;
  };
  EXPECT_EQ(draws("seed 5\n"), draws("seed 5\n"));
  // Twenty draws from about a million values make a chance match between two seeds practically
  // impossible.
  EXPECT_NE(draws("seed 5\n"), draws("seed 6\n"));
  // A script without a seed line behaves as if it said seed 1.
  EXPECT_EQ(draws(""), draws("seed 1\n"));
}

TEST_F(RunTest, QueuedValueOutsideItsDrawStopsTheRun) {
  Load("events {d}/e.jsonl\nrand 3 -1\n");
  EXPECT_EQ(GetRandom(3), 3);
  // A queued value that does not fit its draw ends the run with code 2 instead of being clamped,
  // so a script out of step with the program is noticed.
  EXPECT_EXIT(GetRandom(3), ::testing::ExitedWithCode(2), "rand value -1");
  EXPECT_EQ(ReadLines(folder_ + "/e.jsonl").back(), R"({"frame":0,"type":"exit","code":2})");
  // The failing draw happened in the child, so the parent's queue still holds the -1. Without this
  // reset it would be taken before the 6.
  HeadlessReset();
  HeadlessQueueRandom(6);
  EXPECT_EXIT(GetRandom(5), ::testing::ExitedWithCode(2), "outside 0..5");
}

TEST_F(RunTest, MessageBoxesAreLoggedAsJson) {
  ShowMessageBox("エラー", "データが開けません。", MessageIcon::kError);
  ShowMessageBox("開く", "a\"b\\c\nd\x01", MessageIcon::kInformation);
  ASSERT_EQ(HeadlessEventCount(), 2);
  EXPECT_STREQ(HeadlessEvent(0),
               R"({"frame":0,"type":"messagebox","caption":"エラー","text":"データが開けません。","icon":"error"})");
  EXPECT_STREQ(HeadlessEvent(1),
               R"({"frame":0,"type":"messagebox","caption":"開く","text":"a\"b\\c\u000ad\u0001","icon":"information"})");
  EXPECT_EQ(nlohmann::json::parse(HeadlessEvent(1))["text"], "a\"b\\c\nd\x01");
  EXPECT_EQ(HeadlessEvent(2), nullptr);
  EXPECT_EQ(HeadlessEvent(-1), nullptr);
}

// Each byte that cannot be decoded becomes one U+FFFD: three stray bytes give three, and the two
// bytes of an unfinished character give two.
TEST_F(RunTest, BytesThatAreNotUtf8StillMakeAJsonLine) {
  ShowMessageBox("\xFF\x82\xA0", "\xE3\x81", MessageIcon::kError);
  const nlohmann::json event = nlohmann::json::parse(HeadlessEvent(0));
  EXPECT_EQ(event["caption"], "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(event["text"], "\xEF\xBF\xBD\xEF\xBF\xBD");
}

// One queued answer, the limit it meets, and what the caller and the event log must then see.
struct InputCase {
  const char* queue;  // script lines
  int maxBytes;
  int result;
  const char* buffer;  // afterwards; "keep" when unchanged
  const char* logged;  // the event's text
};

// The limit is not counted in UTF-8 bytes: a full-width kana costs 2 and a half-width one 1, so a
// limit of 4 keeps two of the three kana. A character that does not fit is dropped whole: "abc"
// plus a kana needs 5. Control characters are left out, a limit of 0 still confirms, and an empty
// queue acts as a cancel.
const InputCase kInputCases[] = {
    {"text \"abc\"", 40, 1, "abc", "abc"},
    {"text \"\"", 40, 1, "", ""},
    {"text \"あいう\"", 4, 1, "あい", "あい"},
    {"text \"abcあ\"", 4, 1, "abc", "abc"},
    {"text \"ｱｲｳ\"", 2, 1, "ｱｲ", "ｱｲ"},
    {"text \"a😀b\"", 40, 1, "ab", "ab"},  // refused like a character typed into the window
    {"text \"a\tb\x7f\"", 40, 1, "ab", "ab"},
    {"text \"abc\"", 0, 1, "", ""},
    {"cancel", 40, 0, "keep", ""},
    {"", 40, 0, "keep", ""},
};

TEST_F(RunTest, LineInputTakesQueuedAnswersCutToTheByteLimit) {
  for (const InputCase& c : kInputCases) {
    HeadlessReset();
    Load(std::string(c.queue) + "\n");
    // The starting text shows whether a cancelled input left the buffer alone.
    char buffer[kInputTextBufferSize] = "keep";
    EXPECT_EQ(InputText(35, 456, c.maxBytes, buffer, kInputTextBufferSize, 1), c.result) << c.queue;
    EXPECT_STREQ(buffer, c.buffer) << c.queue;
    ASSERT_EQ(HeadlessEventCount(), 1);
    const nlohmann::json event = nlohmann::json::parse(HeadlessEvent(0));
    // Compares the whole object, so a missing or an additional field fails too.
    EXPECT_EQ(event, (nlohmann::json{{"frame", 0},
                                     {"type", "input"},
                                     {"maxBytes", c.maxBytes},
                                     {"result", c.result == 1 ? "confirmed" : "cancelled"},
                                     {"text", c.logged}}))
        << c.queue;
  }
}

// Texts and cancels share one queue and come out in the order they were put in. The cancel leaves
// the earlier "one" in the buffer, and the last call finds the queue empty and counts as
// cancelled.
TEST_F(RunTest, LineInputAnswersFormOneQueue) {
  HeadlessQueueText("one");
  HeadlessQueueCancel();
  HeadlessQueueText("three");
  char buffer[kInputTextBufferSize] = "";
  EXPECT_EQ(InputText(0, 0, 40, buffer, kInputTextBufferSize, 1), 1);
  EXPECT_STREQ(buffer, "one");
  EXPECT_EQ(InputText(0, 0, 40, buffer, kInputTextBufferSize, 1), 0);
  EXPECT_STREQ(buffer, "one");
  EXPECT_EQ(InputText(0, 0, 40, buffer, kInputTextBufferSize, 1), 1);
  EXPECT_STREQ(buffer, "three");
  EXPECT_EQ(InputText(0, 0, 40, buffer, kInputTextBufferSize, 1), 0);
}

// Here the buffer is the limit: three kana need 9 bytes and the terminator, while two need 6 and
// 1. The cut falls between characters, so no partial kana fills the remaining byte.
TEST_F(RunTest, LineInputRespectsASmallBuffer) {
  HeadlessQueueText("あいう");
  char buffer[8] = "";
  EXPECT_EQ(InputText(0, 0, 40, buffer, 8, 1), 1);
  EXPECT_STREQ(buffer, "あい");
}

TEST_F(RunTest, CancellingAnInputThatCannotBeCancelledStopsTheRun) {
  HeadlessQueueCancel();
  char buffer[kInputTextBufferSize] = "";
  // The final 0 forbids cancelling, so a queued cancel contradicts the call and ends the run with
  // code 2.
  EXPECT_EXIT(InputText(0, 0, 40, buffer, kInputTextBufferSize, 0), ::testing::ExitedWithCode(2), "cancel");
}

TEST_F(RunTest, ExitProgramWritesTheExitEventLast) {
  Load("events {d}/e.jsonl\nclose 5\n");
  ShowMessageBox("セーブ", "x", MessageIcon::kInformation);
  // The block runs in a child. Two ProcessMessage calls bring it to frame 2, the frame in the exit
  // event; the box before it was logged at frame 0.
  EXPECT_EXIT(
      {
        ProcessMessage();
        ProcessMessage();
        ExitProgram(1);
      },
      ::testing::ExitedWithCode(1), "");
  const std::vector<std::string> lines = ReadLines(folder_ + "/e.jsonl");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], R"({"frame":2,"type":"exit","code":1})");
}

// Each call returns the code it was given, but the first one alone is logged; the later 0 does not
// replace the -1.
TEST_F(RunTest, FinishWritesOneExitEvent) {
  Load("events {d}/e.jsonl\n");
  EXPECT_EQ(HeadlessFinish(-1), -1);
  EXPECT_EQ(HeadlessFinish(0), 0);
  EXPECT_EQ(ReadLines(folder_ + "/e.jsonl"), (std::vector<std::string>{R"({"frame":0,"type":"exit","code":-1})"}));
  EXPECT_EQ(HeadlessEventCount(), 1);
}

// Sets one thing of each kind, resets, and reads each back at its default. The final input is
// cancelled because the queued "x" is gone.
TEST_F(RunTest, ResetForgetsKeysMouseClockQueuesAndLog) {
  HeadlessSetKey(Key::kA, true);
  HeadlessSetMouse(3, 4, 1);
  HeadlessSetClock(77);
  HeadlessQueueRandom(1);
  HeadlessQueueText("x");
  ShowMessageBox("a", "b", MessageIcon::kError);
  HeadlessReset();
  EXPECT_EQ(IsKeyDown(Key::kA), 0);
  int x = -1, y = -1;
  GetMousePosition(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(GetMouseButtons(), 0);
  EXPECT_EQ(GetTickMs(), 0);
  EXPECT_EQ(HeadlessQueuedRandomCount(), 0);
  EXPECT_EQ(HeadlessEventCount(), 0);
  char buffer[kInputTextBufferSize] = "keep";
  EXPECT_EQ(InputText(0, 0, 40, buffer, kInputTextBufferSize, 1), 0);
}

// Code 300 lies outside the 256 keys and must not show up in any of them. Mouse positions are
// passed through unclamped, even negative ones.
TEST_F(RunTest, DirectControlSetsKeysAndMouse) {
  HeadlessSetKey(Key::kLeft, true);
  HeadlessSetKey(300, true);  // ignored
  HeadlessSetMouse(-7, 480, 1);
  std::uint8_t keys[256];
  ReadKeyboard(keys);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(keys[i], i == Key::kLeft ? 1 : 0);
  int x = 0, y = 0;
  GetMousePosition(&x, &y);
  EXPECT_EQ(x, -7);
  EXPECT_EQ(y, 480);
  EXPECT_EQ(GetMouseButtons(), 1);
  HeadlessSetKey(Key::kLeft, false);
  EXPECT_EQ(IsKeyDown(Key::kLeft), 0);
}

// These calls have little to do without a window but still answer 0 for success. SetDrawTarget
// accepts the back buffer and gives -1 for the other values tried, and none of the calls adds to
// the event log.
TEST_F(RunTest, StartUpCallsAnswerAsTheirContractSays) {
  EXPECT_EQ(ChangeWindowMode(1), 0);
  EXPECT_EQ(SetLogOutput(0), 0);
  EXPECT_EQ(SetDrawTarget(kDrawTargetBackBuffer), 0);
  EXPECT_EQ(SetDrawTarget(0), -1);
  EXPECT_EQ(SetDrawTarget(-1), -1);
  EXPECT_EQ(SetWindowTitle("ヌベラシューター"), 0);
  EXPECT_EQ(SetWindowIcon(101), 0);
  EXPECT_EQ(HeadlessEventCount(), 0);
}

// Reads a PNG back as 0x00RRGGBB pixels.
std::vector<std::uint32_t> LoadPng(const std::string& path) {
  std::vector<std::uint32_t> pixels;
  SDL_Surface* loaded = IMG_Load(path.c_str());
  // A file that cannot be loaded, or one of the wrong size below, gives an empty vector, which
  // cannot equal a full picture.
  if (loaded == nullptr) return pixels;
  // SDL's RGB888 format uses 32 bits per pixel with an unused top byte, so whatever the PNG held
  // can be read as whole integers and masked.
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
  SDL_FreeSurface(loaded);
  if (rgb == nullptr) return pixels;
  if (rgb->w == kScreenWidth && rgb->h == kScreenHeight) {
    for (int y = 0; y < rgb->h; ++y) {
      // The pitch is the row length in bytes and may include padding, so the row is found on a
      // byte pointer before the cast.
      const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(rgb->pixels) + y * rgb->pitch);
      for (int x = 0; x < rgb->w; ++x) pixels.push_back(row[x] & 0xFFFFFF);
    }
  }
  SDL_FreeSurface(rgb);
  return pixels;
}

TEST_F(RunTest, ShotIsThePictureOfTheLastFlip) {
  Load("shot 1 {d}/one.png\nshot 2 {d}/two.png\nclose 2\n");
  ASSERT_EQ(PlatformInit(), 0);
  ASSERT_EQ(ProcessMessage(), 0);
  FillCanvasRect(10, 20, 30, 40, 0x123456);
  FillCanvasRect(0, 0, 1, 1, 0xFFFFFF);
  FlipScreen();
  FillCanvasRect(10, 20, 30, 40, 0xABCDEF);  // drawn but never shown in frame 1
  // Copied now, because the pointer refers to the backend's own picture and the comparison comes
  // after PlatformEnd.
  const std::vector<std::uint32_t> shown(HeadlessShownPicture(), HeadlessShownPicture() + kScreenWidth * kScreenHeight);
  // Ends frame 1 and writes its shot. By now the rectangle on the canvas has been redrawn in
  // another colour, which must not appear in the file.
  ASSERT_EQ(ProcessMessage(), 0);
  ASSERT_EQ(ProcessMessage(), 1);  // frame 2 draws nothing new and flips nothing
  PlatformEnd();

  const std::vector<std::uint32_t> one = LoadPng(folder_ + "/one.png");
  ASSERT_EQ(one.size(), shown.size());
  // EXPECT_TRUE on the comparison keeps a failure from printing whole pictures.
  EXPECT_TRUE(one == shown);
  EXPECT_EQ(one[20 * kScreenWidth + 10], 0x123456u);
  EXPECT_EQ(one[0], 0xFFFFFFu);
  // The row just above the rectangle is still black, so the picture is not shifted by a line.
  EXPECT_EQ(one[19 * kScreenWidth + 10], 0u);
  EXPECT_TRUE(LoadPng(folder_ + "/two.png") == shown) << "without a flip the shown picture stays";
  // The unflipped colour is found in the drawing picture alone.
  EXPECT_EQ(HeadlessDrawingPicture()[20 * kScreenWidth + 10] & 0xFFFFFF, 0xABCDEFu);
}

// A small program on the backend: draws from the random generator, asks for input, logs and dumps.
void RunSmallProgram() {
  if (PlatformInit() != 0) return;
  while (ProcessMessage() == 0) {
    ++g_passes;
    ClearScreen();
    // C++ leaves open in which order the three draws are evaluated, so another compiler may paint
    // a different picture. The test using this compares two runs of the same build.
    FillCanvasRect(GetRandom(600), GetRandom(400), 40, 40, static_cast<std::uint32_t>(GetRandom(0xFFFFFF)));
    // The script holds RETURN down for frame 3 alone, so there is exactly one input and one
    // message box.
    if (IsKeyDown(Key::kReturn)) {
      char name[kInputTextBufferSize] = "";
      InputText(10, 10, 40, name, kInputTextBufferSize, 1);
      DrawCanvasText(10, 100, name, 0xFFFFFF);
      ShowMessageBox("開く", name, MessageIcon::kInformation);
    }
    FlipScreen();
  }
  HeadlessFinish(0);
  PlatformEnd();
}

TEST_F(RunTest, SameScriptGivesTheSameBytes) {
  const char* script =
      "seed 9\nclock 123\nevents {d}/e.jsonl\nshot 4 {d}/s.png\ndump 4 {d}/d.json\ntext \"ステージ\"\n"
      "at 3\nkey RETURN down\nat 4\nkey RETURN up\nclose 6\n";
  Load(script);
  RunSmallProgram();
  // Read into memory before the second run writes to the same paths.
  const std::string first[] = {ReadTextFile(folder_ + "/e.jsonl"), ReadTextFile(folder_ + "/s.png"),
                               ReadTextFile(folder_ + "/d.json")};
  HeadlessReset();
  // The dump contains the pass count, so it has to start from 0 again for the files to match.
  g_passes = 0;
  Load(script);
  RunSmallProgram();
  EXPECT_EQ(ReadTextFile(folder_ + "/e.jsonl"), first[0]);
  EXPECT_TRUE(ReadTextFile(folder_ + "/s.png") == first[1]);
  EXPECT_EQ(ReadTextFile(folder_ + "/d.json"), first[2]);
  // Equal contents would also be true of two empty files; this makes sure that a real picture was
  // written.
  EXPECT_GT(first[1].size(), 100u);
  EXPECT_EQ(ReadLines(folder_ + "/e.jsonl"),
            (std::vector<std::string>{
                R"({"frame":3,"type":"input","maxBytes":40,"result":"confirmed","text":"ステージ"})",
                R"({"frame":3,"type":"messagebox","caption":"開く","text":"ステージ","icon":"information"})",
                R"({"frame":6,"type":"exit","code":0})"}));
}

}  // namespace

namespace {

// ---- Questions, the right button and a close the program declines ----------------------------------------

TEST_F(RunTest, QuestionsTakeTheirOwnQueueAndAnswerNoWhenItIsEmpty) {
  Load("answer cancel\ntext \"name\"\nanswer yes\n");
  EXPECT_EQ(AskQuestion("終了", "変更を保存しますか？"), QuestionAnswer::kCancel);
  char buffer[kInputTextBufferSize] = "";
  EXPECT_EQ(InputText(0, 0, 40, buffer, kInputTextBufferSize, 1), 1);
  EXPECT_STREQ(buffer, "name") << "answers and texts are separate queues";
  EXPECT_EQ(AskQuestion("新規", "q"), QuestionAnswer::kYes);
  // The queue is empty by now, and an unanswered question counts as no.
  EXPECT_EQ(AskQuestion("開く", "q"), QuestionAnswer::kNo);
  HeadlessQueueAnswer(QuestionAnswer::kCancel);
  EXPECT_EQ(AskQuestion("開く", "q"), QuestionAnswer::kCancel);
  // Four questions and one input share the log. The input sits at index 1, so the questions are at
  // 0, 2, 3 and 4.
  ASSERT_EQ(HeadlessEventCount(), 5);
  EXPECT_STREQ(HeadlessEvent(0),
               R"({"frame":0,"type":"question","caption":"終了","text":"変更を保存しますか？","result":"cancel"})");
  EXPECT_EQ(nlohmann::json::parse(HeadlessEvent(2))["result"], "yes");
  EXPECT_EQ(nlohmann::json::parse(HeadlessEvent(3))["result"], "no");
  EXPECT_EQ(nlohmann::json::parse(HeadlessEvent(4))["result"], "cancel");
}

TEST_F(RunTest, EachButtonGoesUpAndDownOnItsOwn) {
  Load("at 2\nbutton right down\nat 3\nbutton down\nat 4\nbutton right up\nat 5\nbutton left up\nclose 6\n");
  std::vector<int> buttons;
  while (ProcessMessage() == 0) {
    buttons.push_back(GetMouseButtons());
    FlipScreen();
  }
  // Left counts 1 and right 2, added when both are held: frame 3 gives 3. A button line without a
  // side means the left one.
  EXPECT_EQ(buttons, (std::vector<int>{0, 2, 3, 1, 0, 0}));
}

// The program stays after a close: the frame's outputs are not written again, the close is spent, and the
// run goes on until the program ends by itself.
TEST_F(RunTest, AWindowKeptOpenAfterACloseRunsOn) {
  Load("events {d}/e.jsonl\ndump 3 {d}/d3.json\ndump 5 {d}/d5.json\nclose 3\n");
  int closes = 0;
  for (;;) {
    if (ProcessMessage() != 0) {
      ++closes;
      EXPECT_EQ(Json("d3.json")["passes"], 3);
      // Removed so that a second write of frame 3's dump would be noticed at the end.
      std::remove((folder_ + "/d3.json").c_str());
      EXPECT_TRUE(KeepWindowOpen());
      // Asks again without counting a pass: the declined close belongs to frame 3, and the next
      // successful ProcessMessage starts frame 4.
      continue;
    }
    ++g_passes;
    // Leaves in the middle of frame 6, before its flip; the exit event still names frame 6.
    if (g_passes == 6) break;
    FlipScreen();
  }
  HeadlessFinish(0);
  EXPECT_EQ(closes, 1);
  // Outputs for frames after the declined close keep their place, with frame and pass count still
  // in step.
  EXPECT_EQ(Json("d5.json")["passes"], 5);
  EXPECT_FALSE(std::ifstream(folder_ + "/d3.json").good()) << "frame 3's dump is written once, not again";
  EXPECT_EQ(ReadLines(folder_ + "/e.jsonl").back(), R"({"frame":6,"type":"exit","code":0})");
}

}  // namespace
