// The headless gamepad: the script's pad and axis lines, read back through ReadGamepad frame by frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/headless/test_files.h"

namespace {

// Gamepad input is tested here from script text to what ReadGamepad returns. Load writes a script
// into the test folder and hands it to the loader; RunFrames then runs the frame loop and records
// one PadFrame per frame, so index i in its result is frame i + 1. The pad state is global to the
// backend, which is why the fixture resets it before and after a test. One test sets the pad
// directly instead of by script, and a parameterised one checks which lines the loader accepts.
class PadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessReset();
    folder_ = TestFolder();
  }
  void TearDown() override { HeadlessReset(); }

  // Returns the loader's verdict instead of asserting it, because the line cases below need
  // refusals as well. The message is passed on when the caller asks for it.
  bool Load(const std::string& text, std::string* error = nullptr) {
    const std::string path = folder_ + "/script.txt";
    WriteTextFile(path, text);
    char message[512];
    const bool ok = HeadlessLoadScript(path.c_str(), message, static_cast<int>(sizeof message));
    if (error != nullptr) *error = message;
    return ok;
  }
  std::string folder_;
};

// What ReadGamepad says in one frame: attached, every button as a 0/1 string in PadButton order, the stick.
struct PadFrame {
  int attached;
  std::string buttons;
  int x, y;
  // Compares all four fields, so a single EXPECT_EQ covers the attached flag, the buttons and both
  // stick values.
  bool operator==(const PadFrame&) const = default;
};

// gtest uses this to print a mismatch as readable values, such as {1 001000000001 20000 0}.
std::ostream& operator<<(std::ostream& out, const PadFrame& f) {
  return out << "{" << f.attached << " " << f.buttons << " " << f.x << " " << f.y << "}";
}

PadFrame ReadPadFrame() {
  std::uint8_t buttons[PadButton::kCount];
  // 7 is neither up nor down: an entry that ReadGamepad skips turns up as a '7' in the string and
  // fails the comparison. The 99s do the same for the stick.
  std::fill(std::begin(buttons), std::end(buttons), 7);  // every entry must be written
  int x = 99, y = 99;
  // Braced initialisers are evaluated left to right, so ReadGamepad has filled x and y before they
  // are copied. Moving the call behind them would store the 99s.
  PadFrame f{ReadGamepad(buttons, &x, &y), "", x, y};
  for (std::uint8_t b : buttons) f.buttons += static_cast<char>('0' + b);
  return f;
}

std::vector<PadFrame> RunFrames() {
  std::vector<PadFrame> frames;
  // ProcessMessage puts the new frame's script lines into effect, so the pad is read after it and
  // before the flip. The loop ends at the script's close line.
  while (ProcessMessage() == 0) {
    frames.push_back(ReadPadFrame());
    FlipScreen();
  }
  return frames;
}

TEST_F(PadTest, EveryButtonNameAndBothAxesReachReadGamepadFromTheirFrame) {
  // Buttons in PadButton order: A B X Y BACK START LEFTSHOULDER RIGHTSHOULDER DPUP DPDOWN DPLEFT DPRIGHT.
  const char* const names[PadButton::kCount] = {"A",     "B",            "X",             "Y",
                                                "BACK",  "START",        "LEFTSHOULDER",  "RIGHTSHOULDER",
                                                "DPUP",  "DPDOWN",       "DPLEFT",        "DPRIGHT"};
  std::string script = "at 2\npad attach\n";
  for (int i = 0; i < PadButton::kCount; ++i) {
    // Button i is down for frame 3 + i alone: A in frame 3, up to DPRIGHT in frame 14. In the
    // frame where one is released the next is pressed, so a late or lost release would show two
    // ones.
    script += "at " + std::to_string(3 + i) + "\npad " + names[i] + " down\n";
    script += "at " + std::to_string(4 + i) + "\npad " + names[i] + " up\n";
  }
  // Goes back to frame 4 after the loop has reached frame 15: at lines need not be in rising
  // order.
  script += "at 4\naxis LEFTX -32768\naxis LEFTY 32767\nat 6\naxis LEFTX 0\nclose 16\n";
  ASSERT_TRUE(Load(script));
  const std::vector<PadFrame> frames = RunFrames();
  ASSERT_EQ(frames.size(), 16u);
  EXPECT_EQ(frames[0], (PadFrame{0, "000000000000", 0, 0})) << "the runner starts with no pad";
  EXPECT_EQ(frames[1], (PadFrame{1, "000000000000", 0, 0}));
  for (int i = 0; i < PadButton::kCount; ++i) {
    std::string only(PadButton::kCount, '0');
    only[static_cast<std::size_t>(i)] = '1';
    // Index 2 + i is frame 3 + i, the frame in which that button went down.
    EXPECT_EQ(frames[static_cast<std::size_t>(2 + i)].buttons, only) << names[i];
  }
  EXPECT_EQ(frames[2].x, 0);
  EXPECT_EQ(frames[3].x, -32768);
  EXPECT_EQ(frames[3].y, 32767);
  // In frame 6 LEFTX returns to 0 while LEFTY keeps its 32767, so the axes are set separately and
  // hold until changed.
  EXPECT_EQ(frames[5].x, 0);
  EXPECT_EQ(frames[5].y, 32767);
  EXPECT_EQ(frames[15], (PadFrame{1, "000000000000", 0, 32767}));
}

TEST_F(PadTest, APadPulledOutHoldsNothingAndIgnoresLinesUntilItIsBack) {
  ASSERT_TRUE(Load("pad attach\n"
                   "at 2\npad DPRIGHT down\npad X down\naxis LEFTX 20000\n"
                   "at 3\npad detach\n"
                   "at 4\npad A down\naxis LEFTY -5\n"          // no pad: no effect
                   "at 5\npad attach\n"                          // back at rest
                   "at 6\npad detach\npad attach\npad B down\n"  // out and in within one frame
                   "close 6\n"));
  const std::vector<PadFrame> frames = RunFrames();
  ASSERT_EQ(frames.size(), 6u);
  // Position 2 of the string is X and position 11 is DPRIGHT.
  EXPECT_EQ(frames[1], (PadFrame{1, "001000000001", 20000, 0}));
  EXPECT_EQ(frames[2], (PadFrame{0, "000000000000", 0, 0}));
  EXPECT_EQ(frames[3], (PadFrame{0, "000000000000", 0, 0}));
  // Attaching again brings back neither the X, DPRIGHT and stick values from before the detach nor
  // the A and LEFTY lines sent while the pad was away.
  EXPECT_EQ(frames[4], (PadFrame{1, "000000000000", 0, 0}));
  // Lines of one frame take effect in script order: the pad leaves, returns at rest and then gets
  // B.
  EXPECT_EQ(frames[5], (PadFrame{1, "010000000000", 0, 0}));
}

TEST_F(PadTest, DirectControlFollowsTheSameRulesAndResetDropsThePad) {
  HeadlessSetPadButton(PadButton::kA, true);
  HeadlessSetPadAxis(0, 100);
  // A button and an axis set without a pad are dropped, not saved: kA is still up in the check
  // after attaching.
  EXPECT_EQ(ReadPadFrame(), (PadFrame{0, "000000000000", 0, 0}));
  HeadlessSetPadAttached(true);
  HeadlessSetPadButton(PadButton::kStart, true);
  HeadlessSetPadButton(PadButton::kCount, true);  // not a button: ignored
  HeadlessSetPadAxis(1, -40000);                  // kept within the axis range
  EXPECT_EQ(ReadPadFrame(), (PadFrame{1, "000001000000", 0, -32768}));
  HeadlessReset();
  EXPECT_EQ(ReadPadFrame(), (PadFrame{0, "000000000000", 0, 0}));
}

// One script line and whether the loader must take it.
struct LineCase {
  const char* line;
  bool good;
};

// gtest calls this to describe the parameter, so a failing case is listed by its script line.
void PrintTo(const LineCase& c, std::ostream* out) { *out << '"' << c.line << '"'; }

// Joins the script loading of PadTest with one LineCase per test.
class PadLineTest : public PadTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(PadLineTest, IsTakenOrRefusedWithItsLineNamed) {
  const LineCase& c = GetParam();
  std::string error;
  const bool ok = Load(std::string("seed 1\n") + c.line + "\nclose 1\n", &error);
  EXPECT_EQ(ok, c.good) << error;
  if (!c.good) {
    EXPECT_NE(error.find("script.txt:2: "), std::string::npos) << error;
  }
}

// Names are matched in their exact case and without quotes, the number of words must fit, and an
// axis value must be a whole number from -32768 to 32767. Unlike the direct call, which clamps, a
// script value of 32768 is refused. A trailing # comment is allowed.
const LineCase kLines[] = {
    {"pad attach", true},        {"pad detach", true},          {"pad RIGHTSHOULDER down", true},
    {"pad DPUP up", true},       {"axis LEFTX -32768", true},   {"axis LEFTY 32767", true},
    {"axis LEFTY 0 # rest", true},
    {"pad", false},              {"pad attach now", false},     {"pad plug", false},
    {"pad a down", false},       {"pad GUIDE down", false},     {"pad A", false},
    {"pad A pressed", false},    {"pad \"A\" down", false},     {"pad A down up", false},
    {"axis LEFTX", false},       {"axis LEFTX 32768", false},   {"axis LEFTY -32769", false},
    {"axis RIGHTX 0", false},    {"axis leftx 0", false},       {"axis LEFTX 1.5", false},
    {"axis \"LEFTX\" 0", false}, {"axis LEFTX 0 1", false},
};

INSTANTIATE_TEST_SUITE_P(Lines, PadLineTest, ::testing::ValuesIn(kLines));

}  // namespace
